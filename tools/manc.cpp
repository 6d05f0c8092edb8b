// manc SOURCE PAGE OUT VERSION
// Compiles one manual page (PAGE is "name.section", e.g. zepamag.6) out of
// the pack's one manual source into roff for man(1). The source's markup:
//
//   %date YYYY-MM-DD           the date every page carries
//   = name section summary     a page begins; its NAME line is "name - summary"
//   == HEADING                 a section
//   text                       paragraphs, separated by blank lines
//   - text                     a bulleted item (continued by indented lines)
//   term :: text               a tagged item: the term, then the text below it
//   [block] ... [end]          text written once (outside pages), shared by
//   + block                    the pages that take it in here
//   `code` and *word*          bold and italic
//   %% text                    a comment
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_support.h"

namespace zepa::tools {
namespace {

struct Line {
  std::size_t number;
  std::string text;
};

struct Source {
  std::string date;
  std::map<std::string, std::vector<Line>, std::less<>> blocks;
  std::map<std::string, std::vector<Line>, std::less<>> pages;  // "name.section" -> its lines from "="
};

std::string Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

// Roff for plain text: backslashes escaped, `code` bold with its '-' as
// minus signs, *word* italic.
std::string Inline(std::string_view text, std::size_t line) {
  std::string out;
  bool code = false, italic = false;
  for (const char c : text) {
    if (c == '`') {
      out += code ? "\\fR" : "\\fB";
      code = !code;
    } else if (c == '*' && !code) {
      out += italic ? "\\fR" : "\\fI";
      italic = !italic;
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && code) {
      out += "\\-";  // a minus sign, as options and commands are typed
    } else {
      out += c;
    }
  }
  if (code || italic) throw SourceError{line, "a ` or * is not closed on its line"};
  return out;
}

// A line of text as roff: a leading '.' or '\'' would be read as a request.
std::string TextLine(std::string_view text, std::size_t line) {
  std::string out = Inline(text, line);
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out + "\n";
}

Source Parse(const std::string& text) {
  Source source;
  std::vector<Line>* into = nullptr;
  std::string open_block;
  std::size_t number = 0;
  for (const std::string& raw : SplitLines(text)) {
    ++number;
    const std::string line = raw.ends_with('\r') ? raw.substr(0, raw.size() - 1) : raw;
    if (line.starts_with("%%")) continue;
    if (line.starts_with("%date ")) {
      source.date = Trimmed(line.substr(6));
      continue;
    }
    if (line.starts_with("[") && line.ends_with("]") && line.find(' ') == std::string::npos) {
      const std::string name = line.substr(1, line.size() - 2);
      if (name == "end") {
        if (open_block.empty()) throw SourceError{number, "[end] without a block"};
        open_block.clear();
        into = nullptr;
      } else {
        if (!open_block.empty()) throw SourceError{number, "block [" + open_block + "] is not ended"};
        if (source.blocks.contains(name)) throw SourceError{number, "block [" + name + "] is written twice"};
        open_block = name;
        into = &source.blocks[name];
      }
      continue;
    }
    if (line.starts_with("= ")) {
      if (!open_block.empty()) throw SourceError{number, "block [" + open_block + "] is not ended"};
      const std::string heading = line.substr(2);
      const std::vector<std::string_view> words = SplitWords(heading);
      if (words.size() < 3) throw SourceError{number, "a page needs a name, a section and a summary"};
      const std::string key = std::string(words[0]) + "." + std::string(words[1]);
      if (source.pages.contains(key)) throw SourceError{number, "page " + key + " is written twice"};
      into = &source.pages[key];
    }
    if (into == nullptr) {
      if (IsBlank(line)) continue;
      throw SourceError{number, "text outside a page or block"};
    }
    into->push_back({number, line});
  }
  if (!open_block.empty()) throw SourceError{number, "block [" + open_block + "] is not ended"};
  if (source.date.empty()) throw SourceError{number, "no %date line"};
  return source;
}

// The page's lines with every "+ block" replaced by the block's lines.
std::vector<Line> Expanded(const Source& source, const std::vector<Line>& lines) {
  std::vector<Line> out;
  for (const Line& line : lines) {
    if (!line.text.starts_with("+ ")) {
      out.push_back(line);
      continue;
    }
    const std::string name = Trimmed(line.text.substr(2));
    const auto block = source.blocks.find(name);
    if (block == source.blocks.end()) throw SourceError{line.number, "no block [" + name + "]"};
    out.insert(out.end(), block->second.begin(), block->second.end());
  }
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

std::string Compile(const std::string& text, const std::string& page, const std::string& version) {
  const Source source = Parse(text);
  const auto found = source.pages.find(page);
  if (found == source.pages.end()) throw SourceError{0, "no page " + page};
  std::string out;
  bool paragraph_open = false;  // text since the last paragraph, item or heading
  for (const Line& line : Expanded(source, found->second)) {
    const std::string& t = line.text;
    if (t.starts_with("= ")) {
      const std::string heading = t.substr(2);
      const std::vector<std::string_view> words = SplitWords(heading);
      const std::string summary =
          Trimmed(heading.substr(static_cast<std::size_t>(words[2].data() - heading.data())));
      const std::string manual = words[1] == "6" ? "Games Manual" : "User Commands";
      out += ".\\\" Made by manc from the pack's manual source.\n";
      out += ".TH " + Upper(words[0]) + " " + std::string(words[1]) + " " + source.date + " \"zepa-pack " +
             version + "\" \"" + manual + "\"\n";
      out += ".SH NAME\n" + Inline(words[0], line.number) + " \\- " + Inline(summary, line.number) + "\n";
      paragraph_open = true;
    } else if (t.starts_with("== ")) {
      out += ".SH " + Upper(Trimmed(t.substr(3))) + "\n";
      paragraph_open = true;
    } else if (IsBlank(t)) {
      paragraph_open = false;
    } else if (t.starts_with("- ")) {
      out += ".IP \\(bu 2\n" + TextLine(Trimmed(t.substr(2)), line.number);
      paragraph_open = true;
    } else if (const auto tag = t.find(" :: "); tag != std::string::npos && !t.starts_with(" ")) {
      out += ".TP\n" + TextLine(Trimmed(t.substr(0, tag)), line.number) +
             TextLine(Trimmed(t.substr(tag + 4)), line.number);
      paragraph_open = true;
    } else {
      if (!paragraph_open) out += ".PP\n";
      out += TextLine(Trimmed(t), line.number);
      paragraph_open = true;
    }
  }
  return out;
}

}  // namespace
}  // namespace zepa::tools

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: manc SOURCE PAGE OUT VERSION\n");
    return 2;
  }
  const std::string page = argv[2], version = argv[4];
  return zepa::tools::CompileSourceToFile(argv[1], argv[3], [&](const std::string& source) {
    return zepa::tools::Compile(source, page, version);
  });
}
