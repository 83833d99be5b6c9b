// PNG encoder: libpng writes the signature, the header chunks and every chunk's framing and
// CRC; the image data is filtered and deflated here in parallel bands of whole rows, as pigz
// does for gzip: each band is an independent raw deflate stream that ends on a sync flush (the
// last on the final block; a libdeflate band gets that end from host/deflate_join.h), the bands
// joined make one deflate stream, and the zlib header and
// the Adler-32 of the whole (combined from the bands') wrap it into the IDAT data. A band is
// about 512 KiB of rows, so even a 1024 x 1024 grey image splits over two threads; the cost in
// size is one dictionary restart per band. Bands are compressed a group at a time and written
// before the next group, which bounds the memory held to a group's output.
#include "host/png_encode.h"

#include <libdeflate.h>
#include <omp.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "host/deflate_join.h"
#include "host/png_errors.h"

namespace {

struct LayoutInfo {
  int depth;     // bits per sample
  int type;      // PNG colour type
  int channels;  // samples per pixel
  bool bgr;      // rows come as blue, green, red
  bool srgb;
};

LayoutInfo layoutInfo(PngLayout layout) {
  switch (layout) {
    case PngLayout::kGrey8:
      return {8, PNG_COLOR_TYPE_GRAY, 1, false, false};
    case PngLayout::kGrey16:
      return {16, PNG_COLOR_TYPE_GRAY, 1, false, false};
    case PngLayout::kBgr8:
      return {8, PNG_COLOR_TYPE_RGB, 3, true, false};
    case PngLayout::kRgb16:
      return {16, PNG_COLOR_TYPE_RGB, 3, false, false};
    case PngLayout::kSrgbGrey8:
      return {8, PNG_COLOR_TYPE_GRAY, 1, false, true};
    case PngLayout::kSrgbRgb8:
      return {8, PNG_COLOR_TYPE_RGB, 3, false, true};
    case PngLayout::kSrgbRgba8:
      return {8, PNG_COLOR_TYPE_RGB_ALPHA, 4, false, true};
  }
  return {8, PNG_COLOR_TYPE_GRAY, 1, false, false};
}

// Raw bytes a band aims at.
constexpr size_t kBandBytes = size_t(1) << 19;

using png_errors::onError;
using png_errors::onWarning;
using png_errors::PngError;

inline uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters row (n bytes, bpp bytes per pixel) against prior (the row above, zeros for the first)
// with filter type f (0 none, 1 sub, 2 up, 3 average, 4 paeth) into out. One loop per type, so
// each runs without a branch per byte.
void filterRow(int f, const uint8_t* row, const uint8_t* prior, size_t n, size_t bpp,
               uint8_t* out) {
  const size_t head = std::min(bpp, n);
  switch (f) {
    case 1:
      for (size_t i = 0; i < head; ++i) out[i] = row[i];
      for (size_t i = head; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
      return;
    case 2:
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - prior[i]);
      return;
    case 3:
      for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(row[i] - prior[i] / 2);
      for (size_t i = head; i < n; ++i)
        out[i] = static_cast<uint8_t>(row[i] - (row[i - bpp] + prior[i]) / 2);
      return;
    case 4:
      for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(row[i] - prior[i]);
      for (size_t i = head; i < n; ++i)
        out[i] = static_cast<uint8_t>(row[i] - paeth(row[i - bpp], prior[i], prior[i - bpp]));
      return;
    default:
      std::copy(row, row + n, out);
      return;
  }
}

uint64_t absSum(const uint8_t* p, size_t n) {
  uint64_t s = 0;
  for (size_t i = 0; i < n; ++i) s += static_cast<uint64_t>(std::abs(static_cast<int8_t>(p[i])));
  return s;
}

// What the libpng sequence and the bands share. Everything here outlives the setjmp frame.
struct EncodeJob {
  int width, height;
  LayoutInfo li;
  PngEncoding encoding;
  size_t rowBytes;
  int bandRows;
  int bands;
  const PngRowSource* rows;
  const PngByteSink* sink;
  // Per band of the current group: the deflated bytes, their Adler-32 and raw length.
  std::vector<std::vector<uint8_t>> out;
  std::vector<uLong> adler;
  std::vector<size_t> rawLength;
  uLong total = 1;  // Adler-32 of the whole image data so far
};

// This thread's libdeflate compressor at level (made on first use, kept for the next band).
libdeflate_compressor* compressorAt(int level) {
  struct Held {
    libdeflate_compressor* c = nullptr;
    int level = -1;
    ~Held() { libdeflate_free_compressor(c); }
  };
  thread_local Held held;
  if (!held.c || held.level != level) {
    libdeflate_free_compressor(held.c);
    held.c = libdeflate_alloc_compressor(level);
    held.level = level;
  }
  return held.c;
}

// Compresses a band's filtered rows with libdeflate into out; a band other than the last is
// made continuable, so the next band's stream follows it.
bool compressWhole(int level, const std::vector<uint8_t>& lines, bool last,
                   std::vector<uint8_t>& out) {
  libdeflate_compressor* c = compressorAt(level);
  if (!c) return false;
  out.resize(libdeflate_deflate_compress_bound(c, lines.size()));
  const size_t n =
      libdeflate_deflate_compress(c, lines.data(), lines.size(), out.data(), out.size());
  if (n == 0) return false;
  out.resize(n);
  thread_local std::vector<uint8_t> decoded;
  return last || deflate_join::makeContinuable(out, decoded);
}

// Deflates band b into slot. Per-thread buffers hold the two rows and the filtered line.
bool deflateBand(EncodeJob& job, int band, size_t slot) {
  const int y0 = band * job.bandRows;
  const int y1 = std::min(y0 + job.bandRows, job.height);
  const size_t n = job.rowBytes;
  const size_t bpp = static_cast<size_t>(job.li.channels) * (job.li.depth / 8);
  const size_t raw = static_cast<size_t>(y1 - y0) * (n + 1);
  // libdeflate takes the band's filtered rows whole; zlib takes them a row at a time.
  const bool whole = job.encoding.deflater == PngDeflater::kLibdeflate && job.encoding.level > 0;
  std::vector<uint8_t> scratch(2 * n), order(2 * n), zeros(n, 0), trial(n);
  std::vector<uint8_t> lines(whole ? raw : n + 1);
  z_stream zs{};
  if (!whole &&
      deflateInit2(&zs, job.encoding.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  std::vector<uint8_t>& out = job.out[slot];
  if (!whole) {
    out.resize(deflateBound(&zs, raw) + 64);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
  }
  uLong adler = adler32(0L, Z_NULL, 0);

  // A row as PNG orders its samples (RGB for a BGR source), in buffer k of order.
  auto fetch = [&](int y, int k) -> const uint8_t* {
    const uint8_t* row = (*job.rows)(y, scratch.data() + k * n);
    if (!row || !job.li.bgr) return row;
    uint8_t* rgb = order.data() + k * n;
    for (size_t i = 0; i + 2 < n; i += 3) {
      rgb[i] = row[i + 2];
      rgb[i + 1] = row[i + 1];
      rgb[i + 2] = row[i];
    }
    return rgb;
  };

  // Consecutive fetches alternate between the two buffers, so a row never lands on its prior.
  int nextBuffer = 0;
  auto next = [&](int y) {
    const uint8_t* row = fetch(y, nextBuffer);
    nextBuffer ^= 1;
    return row;
  };
  bool ok = true;
  const uint8_t* prior = y0 > 0 ? next(y0 - 1) : zeros.data();
  if (!prior) ok = false;
  for (int y = y0; y < y1 && ok; ++y) {
    const uint8_t* row = next(y);
    if (!row) {
      ok = false;
      break;
    }
    int f = 0;
    switch (job.encoding.filters) {
      case PngFilters::kNone:
        f = 0;
        break;
      case PngFilters::kSub:
        f = 1;
        break;
      case PngFilters::kUp:
        f = 2;
        break;
      case PngFilters::kPaeth:
        f = 4;
        break;
      case PngFilters::kAdaptive: {
        uint64_t best = UINT64_MAX;
        for (int candidate : {0, 1, 2, 3, 4}) {
          filterRow(candidate, row, prior, n, bpp, trial.data());
          const uint64_t s = absSum(trial.data(), n);
          if (s < best) {
            best = s;
            f = candidate;
          }
        }
        break;
      }
    }
    uint8_t* line = lines.data() + (whole ? static_cast<size_t>(y - y0) * (n + 1) : 0);
    line[0] = static_cast<uint8_t>(f);
    filterRow(f, row, prior, n, bpp, line + 1);
    prior = row;
    if (whole) continue;
    adler = adler32(adler, line, static_cast<uInt>(n + 1));
    zs.next_in = line;
    zs.avail_in = static_cast<uInt>(n + 1);
    if (deflate(&zs, Z_NO_FLUSH) != Z_OK || zs.avail_in != 0) ok = false;
  }
  if (ok && whole) {
    adler = libdeflate_adler32(1, lines.data(), raw);
    ok = compressWhole(job.encoding.level, lines, y1 == job.height, out);
  } else if (ok) {
    const int flush = y1 == job.height ? Z_FINISH : Z_SYNC_FLUSH;
    const int r = deflate(&zs, flush);
    ok = flush == Z_FINISH ? r == Z_STREAM_END : r == Z_OK;
  }
  if (!whole) {
    out.resize(out.size() - zs.avail_out);
    deflateEnd(&zs);
  }
  job.adler[slot] = adler;
  job.rawLength[slot] = raw;
  return ok;
}

void writeToSink(png_structp png, png_bytep data, size_t length) {
  const auto* job = static_cast<const EncodeJob*>(png_get_io_ptr(png));
  if (!(*job->sink)(data, length)) png_error(png, "the output refused the data");
}

void flushNothing(png_structp) {}

// The zlib stream header for the level (deflate, 32 KiB window, the level's hint and the check
// bits that make the pair a multiple of 31).
void zlibHeader(int level, uint8_t out[2]) {
  const unsigned cmf = 0x78;
  const unsigned hint = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
  unsigned flg = hint << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  out[0] = static_cast<uint8_t>(cmf);
  out[1] = static_cast<uint8_t>(flg);
}

// Compresses the bands [first, last) in parallel into slots 0.. of the job. False on failure.
bool deflateGroup(EncodeJob& job, int first, int last) {
  bool ok = true;
#pragma omp parallel for schedule(dynamic, 1) reduction(&& : ok)
  for (int b = first; b < last; ++b) {
    try {
      ok = deflateBand(job, b, static_cast<size_t>(b - first)) && ok;
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  return ok;
}

void writeIdat(png_structp png, const uint8_t* data, size_t length) {
  // Chunks stay well below the format's 2^31 - 1 limit.
  constexpr size_t kChunk = size_t(1) << 24;
  for (size_t at = 0; at < length; at += kChunk)
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data + at,
                    std::min(kChunk, length - at));
}

// The libpng write sequence; its locals are plain data (libpng's errors longjmp out of it).
bool writeFile(EncodeJob& job, PngError& err) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, onError, onWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &job, writeToSink, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height),
               job.li.depth, job.li.type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (job.li.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (job.encoding.linear) png_set_gAMA(png, info, 1.0);
  png_write_info(png, info);

  uint8_t header[2];
  zlibHeader(job.encoding.level, header);
  writeIdat(png, header, 2);
  const int group = static_cast<int>(job.out.size());
  for (int first = 0; first < job.bands; first += group) {
    const int last = std::min(first + group, job.bands);
    if (!deflateGroup(job, first, last)) png_error(png, "cannot compress the image data");
    for (int b = first; b < last; ++b) {
      const size_t slot = static_cast<size_t>(b - first);
      writeIdat(png, job.out[slot].data(), job.out[slot].size());
      job.total =
          adler32_combine(job.total, job.adler[slot], static_cast<z_off_t>(job.rawLength[slot]));
      std::vector<uint8_t>().swap(job.out[slot]);
    }
  }
  const uint8_t trailer[4] = {
      static_cast<uint8_t>(job.total >> 24), static_cast<uint8_t>(job.total >> 16),
      static_cast<uint8_t>(job.total >> 8), static_cast<uint8_t>(job.total)};
  writeIdat(png, trailer, 4);
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

size_t pngRowBytes(PngLayout layout, int width) {
  const LayoutInfo li = layoutInfo(layout);
  return static_cast<size_t>(width) * static_cast<size_t>(li.channels) * (li.depth / 8);
}

bool encodePng(int width, int height, PngLayout layout, const PngEncoding& encoding,
               const PngRowSource& rows, const PngByteSink& sink, std::string* error) {
  if (width <= 0 || height <= 0 || width > 0x7fffffff / 8)
    return fail(error, "bad image size for PNG");
  if (encoding.level < 0 || encoding.level > 9) return fail(error, "bad PNG compression level");
  try {
    EncodeJob job{};
    job.width = width;
    job.height = height;
    job.li = layoutInfo(layout);
    job.encoding = encoding;
    job.rowBytes = pngRowBytes(layout, width);
    job.bandRows = static_cast<int>(std::max<size_t>(1, kBandBytes / job.rowBytes));
    job.bands = (height + job.bandRows - 1) / job.bandRows;
    job.rows = &rows;
    job.sink = &sink;
    const int group = std::min(job.bands, 4 * std::max(omp_get_max_threads(), 1));
    job.out.resize(static_cast<size_t>(group));
    job.adler.resize(static_cast<size_t>(group));
    job.rawLength.resize(static_cast<size_t>(group));
    job.total = adler32(0L, Z_NULL, 0);
    PngError err;
    if (!writeFile(job, err))
      return fail(error, std::string("cannot encode PNG: ") + (err.text[0] ? err.text : "libpng"));
    return true;
  } catch (const std::bad_alloc&) {
    return fail(error, "cannot encode PNG: out of memory");
  }
}
