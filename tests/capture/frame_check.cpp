// Compares a decoded video frame with the capture's picture of the same
// frame (raw RGB, 3 bytes a pixel): outside the picture's place the frame's
// own planes (raw 4:2:0) hold limited-range black; inside, wherever the picture is flat (a pixel with the
// same colour five pixels around), the frame shows that colour within
// TOLERANCE levels; the picture's first and last columns are its own (by
// their luma, within four times that: the encoder rings at the hard edge
// to black).
//   frame_check FRAME.rgb FRAME.yuv W H PICTURE.rgb w h X Y PW PH TOLERANCE
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Image {
  std::vector<unsigned char> bytes;
  int width = 0, height = 0;
  const unsigned char* at(int x, int y) const { return &bytes[(size_t(y) * width + x) * 3]; }
};

bool load(const char* path, int width, int height, Image* image) {
  std::ifstream in(path, std::ios::binary);
  image->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  image->width = width;
  image->height = height;
  return image->bytes.size() == size_t(width) * height * 3;
}

int difference(const unsigned char* a, const unsigned char* b) {
  int most = 0;
  for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[c]) - int(b[c])));
  return most;
}

// How far an edge disturbs the decoded colours, in picture pixels: the
// Lanczos-3 enlargement, then the encoder's blocks (16 frame pixels).
constexpr int kReach = 5;

// Outside the picture counts as a different colour (the black bars) unless
// `inward`, which looks only at the picture.
bool flat(const Image& p, int x, int y, bool inward = false) {
  for (int dy = -kReach; dy <= kReach; ++dy) {
    for (int dx = -kReach; dx <= kReach; ++dx) {
      const int sx = x + dx, sy = y + dy;
      if (sx < 0 || sy < 0 || sx >= p.width || sy >= p.height) {
        if (inward) continue;
        return false;
      }
      if (difference(p.at(sx, sy), p.at(x, y)) != 0) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 13) {
    std::fprintf(stderr,
                 "usage: frame_check FRAME.rgb FRAME.yuv W H PICTURE.rgb w h X Y PW PH TOLERANCE\n");
    return 2;
  }
  Image frame, picture;
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  const int x0 = std::atoi(argv[8]), y0 = std::atoi(argv[9]);
  const int pw = std::atoi(argv[10]), ph = std::atoi(argv[11]), tolerance = std::atoi(argv[12]);
  std::ifstream yuvFile(argv[2], std::ios::binary);
  const std::vector<unsigned char> yuv((std::istreambuf_iterator<char>(yuvFile)),
                                       std::istreambuf_iterator<char>());
  if (!load(argv[1], width, height, &frame) ||
      !load(argv[5], std::atoi(argv[6]), std::atoi(argv[7]), &picture) ||
      yuv.size() != size_t(width) * height * 3 / 2) {
    std::fprintf(stderr, "frame_check: a file does not have the size given\n");
    return 1;
  }
  int bad = 0, compared = 0;
  auto report = [&](const char* what, int x, int y, const unsigned char* got) {
    if (++bad <= 5) {
      std::fprintf(stderr, "frame_check: %s at %d,%d: %d,%d,%d\n", what, x, y, got[0], got[1],
                   got[2]);
    }
  };
  // Luma 16 and chroma 128 (the picture's place starts on even pixels, so
  // each chroma sample is wholly inside or outside it).
  const unsigned char* luma = yuv.data();
  const unsigned char* cb = luma + size_t(width) * height;
  const unsigned char* cr = cb + size_t(width / 2) * (height / 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x >= x0 && x < x0 + pw && y >= y0 && y < y0 + ph) continue;
      const size_t c = size_t(y / 2) * (width / 2) + x / 2;
      const unsigned char planes[3] = {luma[size_t(y) * width + x], cb[c], cr[c]};
      if (std::abs(planes[0] - 16) > tolerance || std::abs(planes[1] - 128) > tolerance ||
          std::abs(planes[2] - 128) > tolerance) {
        report("bar not black (Y, Cb, Cr)", x, y, planes);
      }
    }
  }
  const double sx = double(pw) / picture.width, sy = double(ph) / picture.height;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!flat(picture, x, y)) continue;
      const int fx = x0 + int((x + 0.5) * sx), fy = y0 + int((y + 0.5) * sy);
      ++compared;
      if (difference(frame.at(fx, fy), picture.at(x, y)) > tolerance) {
        report("picture differs", fx, fy, frame.at(fx, fy));
      }
    }
  }
  // The edges, on the luma plane (the chroma of a player's decode blends
  // across them): the picture's outermost columns, where it is flat there,
  // have its luma (BT.709, limited range).
  auto lumaOf = [](const unsigned char* rgb) {
    return 16.0 + 219.0 * (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255.0;
  };
  for (int y = kReach; y < picture.height - kReach; ++y) {
    const int fy = y0 + int((y + 0.5) * sy);
    for (const int x : {0, picture.width - 1}) {
      const int fx = x == 0 ? x0 : x0 + pw - 1;
      const unsigned char got = luma[size_t(fy) * width + fx];
      if (flat(picture, x, y, true) && std::abs(got - lumaOf(picture.at(x, y))) > 4 * tolerance) {
        const unsigned char shown[3] = {got, 0, 0};
        report("edge column's luma differs", fx, fy, shown);
      }
    }
  }
  if (compared < picture.width * picture.height / 3) {
    std::fprintf(stderr, "frame_check: only %d flat pixels to compare\n", compared);
    return 1;
  }
  if (bad > 0) {
    std::fprintf(stderr, "frame_check: %d pixels wrong\n", bad);
    return 1;
  }
  std::printf("frame_check: bars black, %d pixels within %d levels\n", compared, tolerance);
  return 0;
}
