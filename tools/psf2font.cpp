// psf2font FONT.psf.gz OUT.bin: the adapter's ROM font from a PSF1 console
// font of 256 glyphs, 16 lines each, in code page 437 order.
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "platform/text_mode_geometry.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: psf2font FONT.psf.gz OUT.bin\n";
    return 2;
  }
  // zlib also passes through a file that isn't gzipped, so a plain PSF works here too.
  gzFile in = gzopen(argv[1], "rb");
  if (!in) {
    std::cerr << "psf2font: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::vector<unsigned char> data;
  unsigned char buf[4096];
  int n;
  while ((n = gzread(in, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(in);
  constexpr unsigned char kMagic0 = 0x36, kMagic1 = 0x04;
  constexpr std::size_t kHeaderBytes = 4;
  // The size is tested first, so the header bytes read here and below exist. Anything after the
  // glyphs, such as a Unicode table, is accepted but not copied.
  if (data.size() < kHeaderBytes + zepa::kFontBytes || data[0] != kMagic0 || data[1] != kMagic1) {
    std::cerr << "psf2font: " << argv[1] << " is not a PSF1 font\n";
    return 1;
  }
  if (data[3] != zepa::kCellLines) {
    std::cerr << "psf2font: " << argv[1] << " has " << int(data[3]) << "-line glyphs, need "
              << zepa::kCellLines << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  // Skips the header, so OUT holds bare glyph rows in the font's own order.
  out.write(reinterpret_cast<const char*>(data.data() + kHeaderBytes), zepa::kFontBytes);
  // A failed open also ends up here, since write does nothing on a stream that has already failed.
  if (!out) {
    std::cerr << "psf2font: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
