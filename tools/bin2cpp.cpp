// bin2cpp FILE SYMBOL OUT.cpp: embeds a binary file as zepa::content::SYMBOL.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: bin2cpp FILE SYMBOL OUT.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "bin2cpp: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(argv[3]);
  // The file name alone: generated sources must not depend on where the tree was built.
  out << "// Generated from " << std::filesystem::path(argv[1]).filename().string() << "; do not edit.\n"
      << "#include <cstdint>\n#include <span>\n\nnamespace zepa::content {\nnamespace {\n"
      << "const std::uint8_t data[" << (bytes.empty() ? 1 : bytes.size()) << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n  " : " ") << static_cast<int>(bytes[i]) << ",";
  }
  out << "\n};\n}  // namespace\n"
      << "extern const std::span<const std::uint8_t> " << argv[2] << ";\n"
      << "const std::span<const std::uint8_t> " << argv[2] << "{data, " << bytes.size() << "};\n"
      << "}  // namespace zepa::content\n";
  if (!out) {
    std::cerr << "bin2cpp: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
