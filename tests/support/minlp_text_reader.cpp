// Parser of the plain-text MINLP format: header comments (optimum, convexity),
// then variables, one objective, constraint rows and `end`. Every expression
// is parsed by recursive descent and split into linear and nonlinear parts.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/minlp_text_model.h"

namespace zvtest {
namespace {

// Turns model text into a MinlpModel one line at a time. parseMinlpText strips comments and
// blanks, tracks the current section and hands variable lines to a whitespace split, and the
// objective and rows to tokenize and ExprParser. Variable lines fill a name-to-index map against
// which expressions are resolved, so a variable must be declared before an expression reads it. A
// position index runs along the token list, and the helpers leave it just past what they consumed.
// Parse failures travel up as false plus a message, to which parseMinlpText adds the line number.
struct Token {
  enum class Kind { Number, Name, Symbol, End } kind = Kind::End;
  std::string text;
  double value = 0.0;
};

// Splits one line into numbers, names and operator symbols.
bool tokenize(const std::string &line, std::vector<Token> &tokens, std::string &error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      char *end = nullptr;
      // strtod takes the longest number it can, so "1e-3" is one token and "2x" becomes the number
      // 2 and the name x. A lone "." consumes nothing and is the "bad number" case. A leading sign
      // is left as a separate symbol.
      const double v = std::strtod(line.c_str() + i, &end);
      const size_t used = static_cast<size_t>(end - (line.c_str() + i));
      if (used == 0) {
        error = "bad number";
        return false;
      }
      tokens.push_back({Token::Kind::Number, line.substr(i, used), v});
      i += used;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
      tokens.push_back({Token::Kind::Name, line.substr(i, j - i), 0.0});
      i = j;
    } else if ((c == '<' || c == '>') && i + 1 < line.size() && line[i + 1] == '=') {
      // Must be tested before the single characters, where '<' and '>' are not listed: a strict
      // "<" therefore ends as an unexpected character.
      tokens.push_back({Token::Kind::Symbol, line.substr(i, 2), 0.0});
      i += 2;
    } else if (std::string("+-*/^()[],:=").find(c) != std::string::npos) {
      tokens.push_back({Token::Kind::Symbol, std::string(1, c), 0.0});
      ++i;
    } else {
      error = std::string("unexpected character '") + c + "'";
      return false;
    }
  }
  return true;
}

// Recursive-descent parser of one expression over a token list.
class ExprParser {
 public:
  // Keeps references to the tokens and the map, so both must outlive the parser.
  ExprParser(const std::vector<Token> &tokens, size_t pos, const std::map<std::string, int> &vars)
      : tokens_(tokens), pos_(pos), vars_(vars) {}

  // Stops at the first token that cannot continue the expression and does not treat it as an
  // error. For "x + y <= 4" position() is left at "<=", and the caller decides whether that token
  // may follow.
  bool parse(MinlpExpr &e) { return expr(e); }
  size_t position() const { return pos_; }
  const std::string &error() const { return error_; }

 private:
  // Past the last token this yields a static End token, so the grammar methods can look ahead
  // without checking the range.
  const Token &peek() const {
    static const Token end;
    return pos_ < tokens_.size() ? tokens_[pos_] : end;
  }
  bool isSymbol(const char *s) const { return peek().kind == Token::Kind::Symbol && peek().text == s; }
  bool fail(const std::string &what) {
    // The first message wins, because it is the one closest to the offending token.
    if (error_.empty()) error_ = what;
    return false;
  }

  // Lowest precedence level. Folding each new term into e makes the operators left-associative:
  // 8-3-2 becomes Sub(Sub(8,3),2) = 3, not 7.
  bool expr(MinlpExpr &e) {
    if (!term(e)) return false;
    while (isSymbol("+") || isSymbol("-")) {
      const auto op = peek().text == "+" ? MinlpExpr::Op::Add : MinlpExpr::Op::Sub;
      ++pos_;
      MinlpExpr rhs;
      if (!term(rhs)) return false;
      e = MinlpExpr::binary(op, std::move(e), std::move(rhs));
    }
    return true;
  }

  // Same left fold one level tighter, so 12/2/3 is 2. Operands come from unary, which is why
  // "2*-x" is accepted.
  bool term(MinlpExpr &e) {
    if (!unary(e)) return false;
    while (isSymbol("*") || isSymbol("/")) {
      const auto op = peek().text == "*" ? MinlpExpr::Op::Mul : MinlpExpr::Op::Div;
      ++pos_;
      MinlpExpr rhs;
      if (!unary(rhs)) return false;
      e = MinlpExpr::binary(op, std::move(e), std::move(rhs));
    }
    return true;
  }

  // A sign binds looser than "^", because the operand is read through power: -x^2 becomes
  // Neg(Pow(x,2)), which is -9 at x = 3.
  bool unary(MinlpExpr &e) {
    if (isSymbol("+")) {
      ++pos_;
      return unary(e);
    }
    if (isSymbol("-")) {
      ++pos_;
      MinlpExpr a;
      if (!unary(a)) return false;
      // The sign of a literal is folded into the number, so "-3" stays a Number node and gets no
      // Neg around it.
      e = a.op == MinlpExpr::Op::Number ? MinlpExpr::number(-a.value) : MinlpExpr::unary(MinlpExpr::Op::Neg, a);
      return true;
    }
    return power(e);
  }

  // Reads an exponent: one optional sign and one literal. Pow stores its exponent as a plain
  // double in the node, so an expression cannot stand here.
  bool signedNumber(double &v) {
    double sign = 1.0;
    if (isSymbol("+") || isSymbol("-")) {
      sign = peek().text == "-" ? -1.0 : 1.0;
      ++pos_;
    }
    if (peek().kind != Token::Kind::Number) return fail("exponent is not a number");
    v = sign * peek().value;
    ++pos_;
    return true;
  }

  // Accepts x^2, x^-2 and x^(0.5). In x^(1/2) the literal 1 is read and the "/" then fails the
  // check for ")".
  bool power(MinlpExpr &e) {
    if (!primary(e)) return false;
    if (!isSymbol("^")) return true;
    ++pos_;
    double p = 0.0;
    if (isSymbol("(")) {
      ++pos_;
      if (!signedNumber(p)) return false;
      if (!isSymbol(")")) return fail("missing ')' after the exponent");
      ++pos_;
    } else if (!signedNumber(p)) {
      return false;
    }
    // Rejected instead of picking an associativity: 2^3^2 would be 64 read from the left and 512
    // read from the right.
    if (isSymbol("^")) return fail("chained '^'");
    e = MinlpExpr::unary(MinlpExpr::Op::Pow, std::move(e), p);
    return true;
  }

  bool primary(MinlpExpr &e) {
    const Token &t = peek();
    if (t.kind == Token::Kind::Number) {
      e = MinlpExpr::number(t.value);
      ++pos_;
      return true;
    }
    if (isSymbol("(")) {
      ++pos_;
      if (!expr(e)) return false;
      if (!isSymbol(")")) return fail("missing ')'");
      ++pos_;
      return true;
    }
    if (t.kind != Token::Kind::Name) return fail(t.kind == Token::Kind::End ? "expression ends early" : "unexpected '" + t.text + "'");
    static const std::map<std::string, MinlpExpr::Op> functions = {
        {"exp", MinlpExpr::Op::Exp}, {"log", MinlpExpr::Op::Log}, {"sqrt", MinlpExpr::Op::Sqrt}, {"abs", MinlpExpr::Op::Abs}};
    // Function names are looked up before variables, which makes exp, log, sqrt and abs reserved
    // words inside expressions.
    const auto f = functions.find(t.text);
    if (f != functions.end()) {
      ++pos_;
      if (!isSymbol("(")) return fail("missing '(' after " + f->first);
      ++pos_;
      MinlpExpr a;
      if (!expr(a)) return false;
      if (!isSymbol(")")) return fail("missing ')'");
      ++pos_;
      e = MinlpExpr::unary(f->second, std::move(a));
      return true;
    }
    const auto v = vars_.find(t.text);
    if (v == vars_.end()) return fail("unknown variable '" + t.text + "'");
    e = MinlpExpr::variable(v->second);
    ++pos_;
    return true;
  }

  const std::vector<Token> &tokens_;
  size_t pos_;
  const std::map<std::string, int> &vars_;
  std::string error_;
};

// The infinity words are matched first because strtod would turn them into an IEEE infinity
// instead of the 1e20 that marks an open bound here. Otherwise the whole word must be numeric:
// "3x" fails on the leftover x.
bool parseBound(const std::string &word, double &v) {
  if (word == "inf" || word == "+inf") {
    v = kMinlpInfinity;
    return true;
  }
  if (word == "-inf") {
    v = -kMinlpInfinity;
    return true;
  }
  char *end = nullptr;
  v = std::strtod(word.c_str(), &end);
  return !word.empty() && *end == '\0';
}

// Reads a number from the tokens at pos: [sign] NUMBER or [sign] inf.
bool tokenBound(const std::vector<Token> &t, size_t &pos, double &v) {
  // tokenize separates the sign from what follows, so they are glued together again: "-" and "inf"
  // give "-inf". A second sign is a symbol and fails.
  std::string word;
  if (pos < t.size() && t[pos].kind == Token::Kind::Symbol && (t[pos].text == "-" || t[pos].text == "+"))
    word = t[pos++].text;
  if (pos >= t.size() || t[pos].kind == Token::Kind::Symbol) return false;
  word += t[pos++].text;
  return parseBound(word, v);
}

// Reads lines such as "x integer 0 10 3", where the last field, the start value, is optional.
// Binary variables must state their bounds too. The variable is appended only after the checks
// have passed.
bool parseVariable(const std::string &line, MinlpModel &model, std::string &error) {
  std::istringstream in(line);
  MinlpVariable v;
  std::string type, lo, up, start;
  if (!(in >> v.name >> type >> lo >> up)) return (error = "a variable needs a name, a type and two bounds"), false;
  if (type == "continuous") {
    v.type = MinlpVarType::Continuous;
  } else if (type == "integer") {
    v.type = MinlpVarType::Integer;
  } else if (type == "binary") {
    v.type = MinlpVarType::Binary;
  } else {
    return (error = "unknown variable type '" + type + "'"), false;
  }
  if (!parseBound(lo, v.lower) || !parseBound(up, v.upper)) return (error = "bad bound"), false;
  if (v.lower > v.upper) return (error = "lower bound above upper bound"), false;
  if (in >> start) {
    if (!parseBound(start, v.start)) return (error = "bad start value"), false;
    v.hasStart = true;
  }
  model.vars.push_back(v);
  return true;
}

// Moves pos past the expression on success and leaves it unchanged on failure. What follows the
// expression is for the caller to check.
bool parseFunction(const std::vector<Token> &tokens, size_t &pos, const std::map<std::string, int> &names,
                   MinlpFunction &f, std::string &error) {
  ExprParser parser(tokens, pos, names);
  MinlpExpr e;
  if (!parser.parse(e)) return (error = parser.error()), false;
  pos = parser.position();
  f = splitFunction(e);
  return true;
}

// For "c1: x + y <= 4" the expression starts at token 2 and ends at 5, the relation is token 5 and
// the number token 6, so pos ends at 7, the token count. The row is appended only if no token is
// left over.
bool parseRow(const std::string &line, const std::map<std::string, int> &names, MinlpModel &model,
              std::string &error) {
  std::vector<Token> t;
  if (!tokenize(line, t, error)) return false;
  if (t.size() < 2 || t[0].kind != Token::Kind::Name || t[1].text != ":")
    return (error = "a row starts with 'LABEL:'"), false;
  MinlpRow row;
  row.label = t[0].text;
  size_t pos = 2;
  if (!parseFunction(t, pos, names, row.f, error)) return false;
  if (pos >= t.size()) return (error = "row without a relation"), false;
  const std::string rel = t[pos++].text;
  double rhs = 0.0;
  if (rel == "in") {
    // The conditions run left to right and each consumes tokens, so every range check has to stay
    // directly before the read it guards.
    if (pos >= t.size() || t[pos++].text != "[" || !tokenBound(t, pos, row.lower) || pos >= t.size() ||
        t[pos++].text != "," || !tokenBound(t, pos, row.upper) || pos >= t.size() || t[pos++].text != "]")
      return (error = "a two-sided row reads 'in [LOW, HIGH]'"), false;
  } else if (rel == "<=" || rel == ">=" || rel == "=") {
    if (!tokenBound(t, pos, rhs)) return (error = "right-hand side is not a number"), false;
    // "=" passes both tests and sets both sides, while "<=" leaves lower at -1e20 and ">=" leaves
    // upper at 1e20.
    if (rel != ">=") row.upper = rhs;
    if (rel != "<=") row.lower = rhs;
  } else {
    return (error = "unknown relation '" + rel + "'"), false;
  }
  if (pos != t.size()) return (error = "text after the row"), false;
  if (row.lower > row.upper) return (error = "row bounds cross"), false;
  model.rows.push_back(std::move(row));
  return true;
}

// Header comments: "# optimum: VALUE ..." and "# convex: yes|no|unknown ...".
void readHeader(const std::string &comment, MinlpModel &model) {
  // The key is split off at whitespace and keeps its colon, so "optimum :" is not recognised.
  std::istringstream in(comment);
  std::string key, value;
  if (!(in >> key >> value)) return;
  if (key == "optimum:") {
    char *end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    // An unmoved end pointer means no number was read, and hasOptimum then stays false.
    if (end != value.c_str()) model.optimum = v, model.hasOptimum = true;
  } else if (key == "convex:") {
    model.convex = value;
  }
}

}  // namespace

// Appends variables and rows to what model already holds, so pass a fresh one. After a failure the
// model can be partly filled.
bool parseMinlpText(const std::string &text, MinlpModel &model, std::string &error) {
  enum class Section { Start, Variables, Objective, ObjectiveDone, Constraints, End } section = Section::Start;
  std::map<std::string, int> names;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto failAt = [&](const std::string &what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    const size_t hash = raw.find('#');
    if (hash != std::string::npos) {
      // Header keys count up to and including the "variables" line; later comments are just
      // dropped.
      if (section == Section::Start) readHeader(raw.substr(hash + 1), model);
      raw.erase(hash);
    }
    std::string line = raw;
    // On a blank line the search gives npos and everything is erased. The next erase then sees
    // npos + 1, which wraps to 0, and is harmless. Stripping "\r" admits files with CRLF line
    // ends.
    line.erase(0, line.find_first_not_of(" \t\r"));
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (line.empty()) continue;
    if (section == Section::End) return failAt("text after 'end'");
    // Tested before the keywords, so the first non-blank line after "minimize" or "maximize" is
    // parsed as the objective whatever it says.
    if (section == Section::Objective) {
      std::vector<Token> t;
      size_t pos = 0;
      std::string what;
      if (!tokenize(line, t, what) || !parseFunction(t, pos, names, model.objective, what)) return failAt(what);
      if (pos != t.size()) return failAt("text after the objective");
      section = Section::ObjectiveDone;
    } else if (line == "variables" && section == Section::Start) {
      section = Section::Variables;
    } else if ((line == "minimize" || line == "maximize") && section == Section::Variables) {
      model.maximize = line == "maximize";
      section = Section::Objective;
    } else if (line == "constraints" && section == Section::ObjectiveDone) {
      section = Section::Constraints;
    } else if (line == "end" && (section == Section::ObjectiveDone || section == Section::Constraints)) {
      // The constraints section is optional: "end" may follow the objective directly.
      section = Section::End;
    } else if (section == Section::Variables) {
      std::string what;
      if (!parseVariable(line, model, what)) return failAt(what);
      // The variable has already been appended, so its index is n() - 1. emplace refuses a name
      // that is already in the map.
      if (!names.emplace(model.vars.back().name, model.n() - 1).second) return failAt("duplicate variable");
    } else if (section == Section::Constraints) {
      std::string what;
      if (!parseRow(line, names, model, what)) return failAt(what);
    } else {
      return failAt("unexpected '" + line + "'");
    }
  }
  if (section != Section::End) return failAt("missing 'end'");
  return true;
}

bool readMinlpFile(const std::string &path, MinlpModel &model, std::string &error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  model = MinlpModel();
  model.name = std::filesystem::path(path).stem().string();
  return parseMinlpText(text.str(), model, error);
}

// Directory iteration has no specified order, hence the sort. A directory that cannot be opened
// makes the iterator throw.
std::vector<std::string> minlpModelNames(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zvtest
