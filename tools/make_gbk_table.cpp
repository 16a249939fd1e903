// Writes src/swf/format/gbk_table.inc: the Unicode code point of every two-byte GBK character
// (code page 936), as the C library's iconv converts it. Run by hand when the table is to be
// made again:
//   c++ -std=c++20 -O2 -o make_gbk_table tools/make_gbk_table.cpp
//   ./make_gbk_table > src/swf/format/gbk_table.inc
// Rows are lead bytes 0x81..0xFE, columns trail bytes 0x40..0xFE; 0 marks a pair that is no
// character.
#include <iconv.h>

#include <cstdint>
#include <cstdio>

int main() {
  iconv_t cd = iconv_open("UTF-32LE", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open");
    return 1;
  }
  std::printf("// Made by tools/make_gbk_table.cpp from iconv's CP936; do not edit.\n");
  int column = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::uint32_t out[2] = {0, 0};
      char* inp = in;
      char* outp = reinterpret_cast<char*>(out);
      std::size_t inLeft = 2, outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
      std::uint32_t cp = (r == static_cast<std::size_t>(-1) || inLeft != 0 ||
                          outLeft != sizeof out - 4 || out[0] > 0xFFFF)
                             ? 0
                             : out[0];
      std::printf("%u,", cp);
      if (++column == 16) {
        std::printf("\n");
        column = 0;
      }
    }
  }
  std::printf("\n");
  iconv_close(cd);
  return 0;
}
