// Writes the canvas cursors as Windows .cur files (32 x 32, 32 bits per pixel with an AND mask) from the
// text art below, so the cursors stay readable and editable in the source.
// Art: '.' transparent, 'X' black, 'o' white, '+' the hot spot (drawn black).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every cursor is a square of this many pixels. Art rows and columns past the drawn text read as
// transparent.
constexpr int kSize = 32;

// One cursor: its output file name and its art rows, top row first. The art may have fewer than
// kSize rows, and rows shorter than kSize.
struct CursorArt {
    const char* fileName;
    std::vector<std::string> rows;
};

// Hot spots as drawn: the pencil's '+' is at column 1 of row 21, the eraser's at column 0 of row
// 10, the text cursor's at column 5 of row 8 and the cross's at column 9 of row 9.
const CursorArt kCursors[] = {
    {"pencil.cur",
     {
         "...................XX",
         "..................XooX",
         ".................XooooX",
         "................XoooooX",
         "...............XoXoooX",
         "..............XoooXoX",
         ".............XoooooX",
         "............XoooooX",
         "...........XoooooX",
         "..........XoooooX",
         ".........XoooooX",
         "........XoooooX",
         ".......XoooooX",
         "......XoooooX",
         ".....XoooooX",
         "....XXooooX",
         "....XoXooX",
         "...XoooXX",
         "...XooXX",
         "..XXXX",
         "..XXX",
         ".+X",
     }},
    {"eraser.cur",
     {
         "......XXXXXXXXXXX",
         ".....XoooooooooXX",
         "....XoooooooooXoX",
         "...XoooooooooXooX",
         "..XoooooooooXoooX",
         ".XXXXXXXXXXXooooX",
         ".XoooooooooXoooX",
         ".XoooooooooXooX",
         ".XoooooooooXoX",
         ".XoooooooooXX",
         "+XXXXXXXXXXX",
     }},
    {"text.cur",
     {
         "..XXX.XXX",
         "..XooXooX",
         "...XXoXX",
         "....XoX",
         "....XoX",
         "....XoX",
         "....XoX",
         "....XoX",
         "....X+X",
         "....XoX",
         "....XoX",
         "....XoX",
         "....XoX",
         "....XoX",
         "...XXoXX",
         "..XooXooX",
         "..XXX.XXX",
     }},
    {"cross.cur",
     {
         "........XXX",         "........XoX", "........XoX", "........XoX",         "........XoX",
         "........XoX",         "........XoX", "........XoX", "XXXXXXXXX.XXXXXXXXX", "Xoooooooo+ooooooooX",
         "XXXXXXXXX.XXXXXXXXX", "........XoX", "........XoX", "........XoX",         "........XoX",
         "........XoX",         "........XoX", "........XoX", "........XXX",
     }},
};

// Appends v low byte first, so 0x0102 becomes the bytes 02 01. That is the little-endian order of
// the .cur and bitmap header fields.
void put16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}

// Appends the four bytes of v from the least significant up.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// Reads the art at (x, y), with y counted from the top. A position past the last row, or past the
// end of a short row, reads as '.', so the art needs no padding to 32 by 32. The test on y comes
// first, so rows[y] is only read for an existing row.
char pixelAt(const CursorArt& art, int x, int y) {
    if (y >= int(art.rows.size()) || x >= int(art.rows[y].size())) return '.';
    return art.rows[y][x];
}

// Builds the whole .cur file in memory. First it finds the hot spot, then it writes the image
// (bitmap header, 32-bit colour rows, 1-bit AND mask). Last it puts the 6-byte file header and one
// 16-byte directory entry in front.
std::string cursorFile(const CursorArt& art) {
    int hotX = 0;
    int hotY = 0;
    // Scans every pixel in reading order, so with several '+' the last one found wins. Art without
    // a '+' keeps the hot spot at (0, 0).
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (pixelAt(art, x, y) == '+') {
                hotX = x;
                hotY = y;
            }

    std::string image;
    const uint32_t maskBytes = kSize * 4;  // 32 one-bit pixels make a 4-byte row, already padded
    // The colour part takes 32 × 32 pixels × 4 bytes = 4096 bytes. With the 128-byte mask, the
    // image size field below reads 4224.
    const uint32_t pixelBytes = kSize * kSize * 4;
    // Bitmap info header fields in order: its own size 40, width, height, one plane, 32 bits per
    // pixel, compression 0 (none), image size, then four zero fields for resolution and colour
    // counts.
    put32(image, 40);
    put32(image, kSize);
    put32(image, kSize * 2);  // colour image and mask stacked
    put16(image, 1);
    put16(image, 32);
    put32(image, 0);
    put32(image, pixelBytes + maskBytes);
    for (int i = 0; i < 4; ++i) put32(image, 0);
    // Bitmap rows are stored bottom row first, so y runs from 31 down to 0.
    for (int y = kSize - 1; y >= 0; --y) {  // rows bottom-up
        for (int x = 0; x < kSize; ++x) {
            const char c = pixelAt(art, x, y);
            // Each pixel is stored as blue, green, red, alpha. 'o' is white, while 'X' and '+' are
            // black. Every shown pixel is fully opaque; '.' is black with alpha 0.
            const bool white = c == 'o';
            const bool shown = c != '.';
            const char level = white ? char(0xff) : char(0);
            image += level;
            image += level;
            image += level;
            image += shown ? char(0xff) : char(0);
        }
    }
    // The AND mask follows in the same bottom-up order, 4 bytes per row, with the leftmost pixel
    // in the top bit. A bit is set for '.', so the screen shows through there. For example, the
    // pencil row "..XXX" gives 0x80|0x40|0x04|0x02|0x01 = 0xC7, then 0xFF three times.
    for (int y = kSize - 1; y >= 0; --y) {
        for (int byte = 0; byte < 4; ++byte) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (pixelAt(art, byte * 8 + bit, y) == '.') bits |= 0x80u >> bit;
            image += char(bits);
        }
    }

    std::string file;
    // File header: reserved 0, type 2 (a cursor), then one image.
    put16(file, 0);
    put16(file, 2);  // cursor
    put16(file, 1);
    // Directory entry: width and height 32, colour count 0 and reserved 0. In a cursor, the two
    // 16-bit fields after these hold the hot spot's x and y, followed by the image's byte size and
    // its offset.
    file += char(kSize);
    file += char(kSize);
    file += char(0);
    file += char(0);
    put16(file, uint16_t(hotX));
    put16(file, uint16_t(hotY));
    // The image is 40 + 4096 + 128 = 4264 bytes.
    put32(file, uint32_t(image.size()));
    // The image starts right after the 6-byte header and the single 16-byte entry, at offset 22.
    put32(file, 6 + 16);
    return file + image;
}

}  // namespace

// Takes exactly one argument, the output folder, and writes each cursor there under its file name.
// A wrong argument count exits with 2. A failed write exits with 1, and no later cursor is
// written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "make_cursors: usage: make_cursors <output folder>\n");
        return 2;
    }
    for (const CursorArt& art : kCursors) {
        const std::string path = std::string(argv[1]) + "/" + art.fileName;
        // trunc replaces an older file whole. A stream that failed to open also fails the later
        // write, so the one check after close catches both cases.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string bytes = cursorFile(art);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "make_cursors: %s: cannot write\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
