// The headers of the three tables of the branch-and-bound log: root node
// relaxation, root node cutting planes, tree search. Each piece shows from
// its mip_outlevel on (time columns from 2, simplex iterations from 4).
#pragma once

#include <string>

namespace zorvan {

std::string root_relaxation_header(int mip_outlevel);
std::string root_cutting_planes_header(int mip_outlevel);
std::string tree_search_header(int mip_outlevel);

}  // namespace zorvan
