// The whole-image operations of DibStream: unpacking, depth conversion
// (grey levels, Stucki error diffusion, ordered-dither colour cube, median
// cut), resizing with smoothstep weights, canvas, crop, invert, brightness
// and cyclic shift.
#include "core/office/DibStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Colour of a palette index; an index beyond the table is black.
RGBQUAD TableColour(const RGBQUAD* table, int count, int index)
{
    // Pixel data can hold any index its bit depth allows, while the table may be shorter, for
    // example index 200 with a table of 16 entries.
    if (index < 0 || index >= count)
        return RGBQUAD{0, 0, 0, 0};
    return table[index];
}

// Calls fn(x, memoryRow, blue, green, red, fourth) for every pixel, rows in
// memory order. False for a bit count that is not handled.
template <class Fn>
bool ForEachPixel(const DibStream& dib, Fn&& fn)
{
    const BITMAPINFOHEADER* h = dib.GetHeader();
    const BYTE* bits = dib.GetBits();
    if (!h || !bits)
        return false;
    const int w = dib.GetWidth();
    const int rows = dib.GetAbsHeight();
    const std::size_t stride = static_cast<std::size_t>(dib.GetStride());
    const RGBQUAD* table = dib.GetColorTable();
    const int count = dib.GetColorCount();
    const int bitsPerPixel = h->biBitCount;
    if (!DibStream::IsHandledBitCount(bitsPerPixel))
        return false;
    // Row r counts from the start of the pixel memory, so in a bottom-up image row 0 is the
    // lowest. Callers that store their results by r keep the order of the source.
    for (int r = 0; r < rows; ++r) {
        const BYTE* row = bits + static_cast<std::size_t>(r) * stride;
        for (int x = 0; x < w; ++x) {
            switch (bitsPerPixel) {
            case 1: {
                // The leftmost pixel sits in the highest bit: x = 10 is read from byte 1 after a
                // shift by 5.
                const RGBQUAD c = TableColour(table, count, (row[x / 8] >> (7 - x % 8)) & 1);
                fn(x, r, c.rgbBlue, c.rgbGreen, c.rgbRed, 0xFF);
                break;
            }
            case 4: {
                const int index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
                const RGBQUAD c = TableColour(table, count, index);
                fn(x, r, c.rgbBlue, c.rgbGreen, c.rgbRed, 0xFF);
                break;
            }
            case 8: {
                const RGBQUAD c = TableColour(table, count, row[x]);
                fn(x, r, c.rgbBlue, c.rgbGreen, c.rgbRed, 0xFF);
                break;
            }
            case 16: {
                const int v = row[2 * x] | (row[2 * x + 1] << 8);
                // Each five-bit field is scaled by 8, with blue in the lowest bits, so the
                // brightest level 31 unpacks to 248.
                fn(x, r, (v & 0x1F) * 8, ((v >> 5) & 0x1F) * 8, ((v >> 10) & 0x1F) * 8, 0xFF);
                break;
            }
            case 24:
                fn(x, r, row[3 * x], row[3 * x + 1], row[3 * x + 2], 0xFF);
                break;
            default:
                // Four bytes per pixel: here the fourth byte is passed on as stored, where the
                // other depths report 0xFF.
                fn(x, r, row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
                break;
            }
        }
    }
    return true;
}

// The 8 x 8 ordered-dither index matrix.
const std::array<std::array<int, 8>, 8>& Bayer()
{
    // Built once, by doubling a square from 1 to 8 cells a side. Each pass multiplies the finished
    // square by 4 and fills the three new quarters with offsets 2, 3 and 1. The first pass gives 0
    // 2 over 3 1; after the third, the values 0 to 63 occur once each.
    static const std::array<std::array<int, 8>, 8> matrix = [] {
        std::array<std::array<int, 8>, 8> m{};
        m[0][0] = 0;
        for (int n = 1; n < 8; n *= 2) {
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c) {
                    const int v = 4 * m[r][c];
                    m[r][c] = v;
                    m[r][c + n] = v + 2;
                    m[r + n][c] = v + 3;
                    m[r + n][c + n] = v + 1;
                }
        }
        return m;
    }();
    return matrix;
}

// Median cut over blue-green-red triples.
class MedianCutPalette {
public:
    // A node of the tree that Map walks. Cut turns a leaf into an inner node by setting its axis,
    // split and both children; index has a meaning in leaves only, once Cut has ended.
    struct Node {
        int axis = -1; // -1 leaf; else byte offset 0 blue, 1 green, 2 red
        int split = 0;
        Node* lower = nullptr;
        Node* upper = nullptr;
        int index = 0;
    };
    // A block of colour space that still holds pixels. Along each axis it covers min to min +
    // extent - 1, so an extent of 1 is a single value. The node is its leaf in the tree.
    struct Box {
        int min[3]; // blue, green, red
        int extent[3];
        std::int64_t count;
        Node* node;
    };

    // Sorts all pixels into 4096 buckets and makes the first box, fitted tightly around them.
    // Repeated colours are stored repeatedly, so the counts weigh by pixels. At least one pixel is
    // needed for a meaningful box; ConvertDepth returns early on an empty source.
    MedianCutPalette(const BYTE* triples, std::size_t pixels) : m_buckets(4096)
    {
        int lo[3] = {255, 255, 255};
        int hi[3] = {0, 0, 0};
        for (std::size_t i = 0; i < pixels; ++i) {
            const BYTE* p = triples + 3 * i;
            m_buckets[Bucket(p[2], p[1], p[0])].push_back({p[0], p[1], p[2]});
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min<int>(lo[c], p[c]);
                hi[c] = std::max<int>(hi[c], p[c]);
            }
        }
        Box first{};
        for (int c = 0; c < 3; ++c) {
            first.min[c] = lo[c];
            first.extent[c] = hi[c] - lo[c] + 1;
        }
        first.count = static_cast<std::int64_t>(pixels);
        first.node = NewNode();
        m_root = first.node;
        m_boxes.push_back(first);
    }

    // Splits one box at a time until there are target boxes or the best box is a single colour.
    // The result can therefore hold fewer boxes than asked for, which FillPalette evens out.
    void Cut(int target)
    {
        while (static_cast<int>(m_boxes.size()) < target) {
            // The first box with the highest score.
            std::size_t best = 0;
            std::int64_t bestScore = -1;
            for (std::size_t i = 0; i < m_boxes.size(); ++i) {
                const Box& b = m_boxes[i];
                // The score is the bit width of the pixel count times the longest side, so the
                // count weighs only logarithmically. A box of 1000 pixels and side 50 scores 10 x
                // 50 = 500 and loses to one of 100 pixels and side 80 with 7 x 80 = 560.
                const std::int64_t score = static_cast<std::int64_t>(std::bit_width(static_cast<std::uint64_t>(b.count))) *
                                           Largest(b);
                if (score > bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
            // A copy, not a reference: its slot in the vector is overwritten further down while
            // the old values are still needed.
            const Box box = m_boxes[best];
            if (Largest(box) < 2)
                break;
            // The longest side is cut. Equal sides are settled in the order red, green, blue.
            const int red = box.extent[2], green = box.extent[1], blue = box.extent[0];
            int axis;
            if (red < green)
                axis = green < blue ? 0 : 1;
            else
                axis = red < blue ? 0 : 2;
            const int lo = box.min[axis];
            const int hi = box.min[axis] + box.extent[axis] - 1;
            // Counts the pixels of the box per value along the chosen axis; only the entries lo to
            // hi can be non-zero.
            std::array<std::int64_t, 256> histogram{};
            std::int64_t total = 0;
            Visit(box, [&](const Colour& c) {
                ++histogram[c[axis]];
                ++total;
            });
            // Moves the cut up until at least half of the pixels lie below it, but not past hi, so
            // the upper part keeps at least one value. The lower part is lo to s - 1 and the upper
            // s to hi. With the values 10, 10, 10, 40 the cut is at 11, and Shrink then narrows
            // the upper part from 11..40 to 40 alone.
            std::int64_t below = histogram[lo];
            int s = lo + 1;
            while (s < hi && 2 * below < total) {
                below += histogram[s];
                ++s;
            }
            Box lower = box;
            lower.extent[axis] = s - lo;
            lower.count = below;
            lower.node = NewNode();
            Box upper = box;
            upper.min[axis] = s;
            upper.extent[axis] = hi - s + 1;
            upper.count = total - below;
            upper.node = NewNode();
            // The last box fills the gap and the two parts go to the end. This changes the order
            // of the boxes, and with it which one wins when scores are equal.
            m_boxes[best] = m_boxes.back();
            m_boxes.pop_back();
            // The node of the split box becomes an inner one. Its split must be the first value of
            // the upper part, because Map sends smaller values to the lower child.
            box.node->axis = axis;
            box.node->split = s;
            box.node->lower = lower.node;
            box.node->upper = upper.node;
            Shrink(lower);
            Shrink(upper);
            m_boxes.push_back(lower);
            m_boxes.push_back(upper);
        }
        // Indices are given only now, when the order is final; they match the order in which
        // FillPalette writes the colours.
        for (std::size_t i = 0; i < m_boxes.size(); ++i)
            m_boxes[i].node->index = static_cast<int>(i);
    }

    // Palette entries of the boxes, then black.
    void FillPalette(RGBQUAD* table, int entries) const
    {
        for (int i = 0; i < entries; ++i) {
            if (i < static_cast<int>(m_boxes.size())) {
                const Box& b = m_boxes[static_cast<std::size_t>(i)];
                // The middle of the box, not the average of its pixels: a side from 100 to 102 has
                // extent 3 and gives 101, and a box of one colour gives exactly that colour.
                table[i] = RGBQUAD{static_cast<BYTE>(b.min[0] + b.extent[0] / 2),
                                   static_cast<BYTE>(b.min[1] + b.extent[1] / 2),
                                   static_cast<BYTE>(b.min[2] + b.extent[2] / 2), 0};
            } else {
                table[i] = RGBQUAD{0, 0, 0, 0};
            }
        }
    }

    // Follows the splits down to a leaf. Shrinking the boxes does not alter the tree, so a colour
    // that lies in no box still reaches a leaf. Cut must have run, as it sets the indices.
    int Map(const BYTE* bgr) const
    {
        const Node* n = m_root;
        while (n->axis >= 0)
            n = bgr[n->axis] < n->split ? n->lower : n->upper;
        return n->index;
    }

private:
    using Colour = std::array<BYTE, 3>; // blue, green, red

    // The upper four bits of each component form the bucket number: red 200, green 100, blue 50
    // gives 12 x 256 + 6 x 16 + 3 = 3171.
    static int Bucket(int red, int green, int blue) { return (red / 16) * 256 + (green / 16) * 16 + blue / 16; }
    static int Largest(const Box& b) { return std::max({b.extent[0], b.extent[1], b.extent[2]}); }

    // Each node is allocated on its own, so the plain pointers in boxes and parent nodes stay
    // valid when the vector grows. The palette object owns them all.
    Node* NewNode()
    {
        m_nodes.push_back(std::make_unique<Node>());
        return m_nodes.back().get();
    }

    // fn(colour) for every stored colour inside the box, visiting only the
    // buckets that meet it.
    template <class Fn>
    void Visit(const Box& b, Fn&& fn) const
    {
        // The outermost buckets can reach beyond the box, because a bucket spans 16 values a side,
        // so each colour is still compared with the exact limits.
        const int hiB = b.min[0] + b.extent[0] - 1, hiG = b.min[1] + b.extent[1] - 1, hiR = b.min[2] + b.extent[2] - 1;
        for (int r = b.min[2] / 16; r <= hiR / 16; ++r)
            for (int g = b.min[1] / 16; g <= hiG / 16; ++g)
                for (int bl = b.min[0] / 16; bl <= hiB / 16; ++bl)
                    for (const Colour& c : m_buckets[static_cast<std::size_t>(r * 256 + g * 16 + bl)])
                        if (c[0] >= b.min[0] && c[0] <= hiB && c[1] >= b.min[1] && c[1] <= hiG && c[2] >= b.min[2] &&
                            c[2] <= hiR)
                            fn(c);
    }

    // Fits a box tightly around its pixels. Cut relies on this: a pixel then lies at both ends of
    // each axis, so neither part of a later split is empty. The limits are gathered separately and
    // stored after the visit, which still reads the old ones.
    void Shrink(Box& b) const
    {
        int lo[3] = {255, 255, 255};
        int hi[3] = {0, 0, 0};
        bool any = false;
        Visit(b, [&](const Colour& c) {
            any = true;
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min<int>(lo[k], c[k]);
                hi[k] = std::max<int>(hi[k], c[k]);
            }
        });
        if (!any)
            return;
        for (int k = 0; k < 3; ++k) {
            b.min[k] = lo[k];
            b.extent[k] = hi[k] - lo[k] + 1;
        }
    }

    // The pixels by bucket, filled in the constructor and not changed by the cuts; the boxes
    // merely describe ranges over them.
    std::vector<std::vector<Colour>> m_buckets;
    std::vector<Box> m_boxes;
    std::vector<std::unique_ptr<Node>> m_nodes;
    Node* m_root = nullptr;
};

struct AxisEntry {
    int i;  // first source index
    int i1; // second source index (never beyond the last)
    int w0;
    int w1;
};

// The smoothstep sampling table of one axis.
std::vector<AxisEntry> AxisTable(int source, int target)
{
    std::vector<AxisEntry> table(static_cast<std::size_t>(target));
    // The first and last target pixels fall on the first and last source pixels: 3 source pixels
    // for 5 target pixels give a step of 0.5. A single target pixel has no step.
    const double step = target > 1 ? static_cast<double>(source - 1) / (target - 1) : 0.0;
    double pos = 0.0;
    for (int k = 0; k < target; ++k) {
        int i = static_cast<int>(pos);
        const double f = pos - i;
        // The smoothstep weight in 1/256: a fraction of 0.25 gives 40 and 0.5 gives 128. The first
        // weight is the rest to 256, so the two always add up to 256.
        int w1 = static_cast<int>(256.0 * f * f * (3.0 - 2.0 * f));
        // Keeps a second neighbour inside the source. With one source pixel, both indices are 0.
        i = std::clamp(i, 0, std::max(0, source - 2));
        table[static_cast<std::size_t>(k)] = AxisEntry{i, std::min(i + 1, source - 1), 256 - w1, w1};
        pos += step;
    }
    // The last entry is set outright, so that rounding errors added up in pos cannot keep it off
    // the last source pixel. A target of one pixel has only this entry and therefore takes the
    // last source pixel.
    if (source >= 2)
        table.back() = AxisEntry{source - 2, source - 1, 0, 256};
    else
        table.back() = AxisEntry{0, 0, 256, 0};
    return table;
}

} // namespace

// For 1 and 4 bits only; any width other than 1 is read as 4. The left pixel of a 4-bit pair is
// the upper half: from the byte 0xA3, x = 0 gives 10 and x = 1 gives 3.
int DibStream::PixelIndex(const BYTE* row, int x, int bits)
{
    if (bits == 1)
        return (row[x / 8] >> (7 - x % 8)) & 1;
    return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
}

// The counterpart of PixelIndex. It changes only the bits of pixel x, so its neighbours in the
// byte survive. At 1 bit, any non-zero index sets the pixel.
void DibStream::SetPixelIndex(BYTE* row, int x, int bits, int index)
{
    if (bits == 1) {
        const BYTE mask = static_cast<BYTE>(0x80 >> (x % 8));
        row[x / 8] = static_cast<BYTE>(index ? row[x / 8] | mask : row[x / 8] & ~mask);
    } else if (x % 2 == 0) {
        row[x / 2] = static_cast<BYTE>((row[x / 2] & 0x0F) | ((index & 0x0F) << 4));
    } else {
        row[x / 2] = static_cast<BYTE>((row[x / 2] & 0xF0) | (index & 0x0F));
    }
}

// One byte per pixel without row padding, in memory row order. An empty result means there was no
// usable image, which is how ConvertDepth notices it.
std::vector<BYTE> DibStream::ToGreyPlane() const
{
    std::vector<BYTE> out;
    if (!m_header || !m_bits || !IsHandledBitCount(m_header->biBitCount))
        return out;
    const std::size_t w = static_cast<std::size_t>(GetWidth());
    out.resize(w * static_cast<std::size_t>(GetAbsHeight()));
    ForEachPixel(*this, [&](int x, int r, int b, int g, int red, int) {
        out[static_cast<std::size_t>(r) * w + static_cast<std::size_t>(x)] = static_cast<BYTE>(GreyOf(red, g, b));
    });
    return out;
}

// Like the grey plane, but three bytes per pixel in the order blue, green, red; the fourth byte of
// 32-bit pixels is dropped.
std::vector<BYTE> DibStream::ToBgrTriples() const
{
    std::vector<BYTE> out;
    if (!m_header || !m_bits || !IsHandledBitCount(m_header->biBitCount))
        return out;
    const std::size_t w = static_cast<std::size_t>(GetWidth());
    out.resize(w * static_cast<std::size_t>(GetAbsHeight()) * 3);
    ForEachPixel(*this, [&](int x, int r, int b, int g, int red, int) {
        BYTE* p = out.data() + (static_cast<std::size_t>(r) * w + static_cast<std::size_t>(x)) * 3;
        p[0] = static_cast<BYTE>(b);
        p[1] = static_cast<BYTE>(g);
        p[2] = static_cast<BYTE>(red);
    });
    return out;
}

// The four bytes match the layout of a 32-bit image, so ConvertDepth can copy the result in one
// piece.
std::vector<BYTE> DibStream::ToBgrx() const
{
    std::vector<BYTE> out;
    if (!m_header || !m_bits || !IsHandledBitCount(m_header->biBitCount))
        return out;
    const std::size_t w = static_cast<std::size_t>(GetWidth());
    out.resize(w * static_cast<std::size_t>(GetAbsHeight()) * 4);
    ForEachPixel(*this, [&](int x, int r, int b, int g, int red, int a) {
        BYTE* p = out.data() + (static_cast<std::size_t>(r) * w + static_cast<std::size_t>(x)) * 4;
        p[0] = static_cast<BYTE>(b);
        p[1] = static_cast<BYTE>(g);
        p[2] = static_cast<BYTE>(red);
        p[3] = static_cast<BYTE>(a);
    });
    return out;
}

// Unpacks the whole image, creates it anew at the wanted depth and packs the pixels again. The low
// 16 bits of option choose the method; bits 16 to 23 give a colour count, used only for median cut
// to 8 bits. The sign of the height is kept, so the rows stay in the same memory order throughout.
bool DibStream::ConvertDepth(int bitCount, DWORD option)
{
    if (!m_header || !m_bits || !IsHandledBitCount(bitCount) || !IsHandledBitCount(m_header->biBitCount))
        return false;
    const int mode = static_cast<int>(option & 0xFFFF);
    const int w = GetWidth();
    const LONG signedHeight = m_header->biHeight;
    const int rows = GetAbsHeight();
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(rows);

    // 1 bit is always made from grey levels, 4 bits unless mode 2 is given, and 8 bits unless mode
    // 1 or 2 is given. The remaining conversions need the colours.
    const bool grey = bitCount == 1 || (bitCount == 4 && mode != 2) || (bitCount == 8 && mode != 1 && mode != 2);
    std::vector<BYTE> source;
    if (grey)
        source = ToGreyPlane();
    else if (bitCount == 32)
        source = ToBgrx();
    else
        source = ToBgrTriples();
    // The unpacking has to be finished before Create below, which gives this same object its new
    // pixels.
    if (source.empty())
        return false;
    if (!Create(w, signedHeight, bitCount))
        return false; // the image is left empty
    const std::size_t stride = static_cast<std::size_t>(GetStride());
    auto rowAt = [&](int r) { return m_bits + static_cast<std::size_t>(r) * stride; };

    if (bitCount == 1) {
        // The dithering only sets bits for white, so the bits must start at zero.
        std::memset(m_bits, 0, GetImageBytes());
        // Error sums for the current row and the two after it, in units of 1/42 grey level, since
        // the Stucki weights add up to 42.
        std::vector<int> err(static_cast<std::size_t>(w) * 3, 0);
        int* rowsOf[3] = {err.data(), err.data() + w, err.data() + 2 * w};
        for (int r = 0; r < rows; ++r) {
            int* cur = rowsOf[0];
            // Rows past the end are null, and give skips them.
            int* next = r + 1 < rows ? rowsOf[1] : nullptr;
            int* after = r + 2 < rows ? rowsOf[2] : nullptr;
            BYTE* out = rowAt(r);
            const BYTE* in = source.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) {
                const int a = cur[x];
                // Whole grey levels of the error are added to the pixel here; the remainder a % 42
                // goes into e, so nothing is lost to rounding. Both operators truncate towards
                // zero, which makes this hold for negative errors too.
                int v = a / 42 + in[x];
                if (v >= 128) {
                    out[x / 8] = static_cast<BYTE>(out[x / 8] | (0x80 >> (x % 8)));
                    v -= 255;
                }
                // What is left to hand on. A grey of 128 without earlier error turns white, so v
                // is 128 - 255 = -127 and e is 42 x -127 = -5334; the right neighbour gets 8 x
                // -127 = -1016.
                int e = a % 42 + 42 * v;
                auto give = [&](int* row, int cx, int share) {
                    if (row && cx >= 0 && cx < w) {
                        row[cx] += share;
                        e -= share;
                    }
                };
                give(cur, x + 1, 8 * v);
                give(cur, x + 2, 4 * v);
                give(next, x - 2, 2 * v);
                give(next, x - 1, 4 * v);
                give(next, x, 8 * v);
                give(next, x + 1, 4 * v);
                give(next, x + 2, 2 * v);
                give(after, x - 2, v);
                give(after, x - 1, 2 * v);
                give(after, x, 4 * v);
                give(after, x + 1, 2 * v);
                // The last neighbour takes the whole rest instead of a fixed share. Inside the
                // image that is exactly v; near the left edge it also includes the shares that had
                // no pixel to go to.
                if (after && x + 2 < w)
                    after[x + 2] += e;
            }
            // The three rows rotate, and the finished one is cleared to become the new third row.
            int* first = rowsOf[0];
            rowsOf[0] = rowsOf[1];
            rowsOf[1] = rowsOf[2];
            rowsOf[2] = first;
            std::fill(rowsOf[2], rowsOf[2] + w, 0);
        }
        return true;
    }

    if (bitCount == 4 && mode != 2) {
        for (int r = 0; r < rows; ++r) {
            BYTE* out = rowAt(r);
            std::memset(out, 0, stride);
            const BYTE* in = source.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
            // The upper four bits of the grey level are the index: 200 becomes 12.
            for (int x = 0; x < w; ++x)
                SetPixelIndex(out, x, 4, in[x] >> 4);
        }
        SetGreyPalette();
        return true;
    }

    if (bitCount == 8 && grey) {
        for (int r = 0; r < rows; ++r)
            std::memcpy(rowAt(r), source.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w),
                        static_cast<std::size_t>(w));
        SetGreyPalette();
        return true;
    }

    if (bitCount == 8 && mode == 1) {
        // A cube of six levels per component, 0 to 255 in steps of 51, fills the first 216
        // entries. The index 36 x blue + 6 x green + red must agree with the one computed for the
        // pixels below.
        RGBQUAD* table = GetColorTable();
        for (int b = 0; b < 6; ++b)
            for (int g = 0; g < 6; ++g)
                for (int red = 0; red < 6; ++red)
                    table[36 * b + 6 * g + red] = RGBQUAD{static_cast<BYTE>(51 * b), static_cast<BYTE>(51 * g),
                                                           static_cast<BYTE>(51 * red), 0};
        const auto& bayer = Bayer();
        for (int r = 0; r < rows; ++r) {
            BYTE* out = rowAt(r);
            const BYTE* in = source.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w) * 3;
            for (int x = 0; x < w; ++x) {
                // Scales the matrix value 0..63 to a threshold of 0..50, the range of the
                // remainder it is compared with.
                const int t = bayer[static_cast<std::size_t>(r % 8)][static_cast<std::size_t>(x % 8)] * 51 / 64;
                // Rounds up where the remainder exceeds the threshold: 100 is level 1 with
                // remainder 49, and becomes level 2 where t is below 49. The value 255 has
                // remainder 0, so no level exceeds 5.
                auto level = [t](int c) { return c / 51 + (c % 51 > t ? 1 : 0); };
                out[x] = static_cast<BYTE>(36 * level(in[3 * x]) + 6 * level(in[3 * x + 1]) + level(in[3 * x + 2]));
            }
        }
        return true;
    }

    if (mode == 2 && (bitCount == 4 || bitCount == 8)) {
        int target = 16;
        if (bitCount == 8) {
            // A count below 2 means 256, which would not fit into the eight bits: option
            // 0x00400002 asks for 64 colours, 0x00000002 for 256.
            const int asked = static_cast<int>((option >> 16) & 0xFF);
            target = asked >= 2 ? asked : 256;
        }
        MedianCutPalette cut(source.data(), pixels);
        cut.Cut(target);
        // All entries are written, with black after the last box, however many boxes the cut has
        // made.
        cut.FillPalette(GetColorTable(), bitCount == 4 ? 16 : 256);
        for (int r = 0; r < rows; ++r) {
            BYTE* out = rowAt(r);
            std::memset(out, 0, stride);
            const BYTE* in = source.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w) * 3;
            for (int x = 0; x < w; ++x) {
                const int index = cut.Map(in + 3 * x);
                if (bitCount == 8)
                    out[x] = static_cast<BYTE>(index);
                else
                    SetPixelIndex(out, x, 4, index);
            }
        }
        return true;
    }

    if (bitCount == 16) {
        // In mode 1 the three low bits that a component loses are added to the same component of
        // the next pixel. The carry also runs on from the end of one row to the start of the next.
        // Two pixels of 100 give level 12 with carry 4, then 104, which is level 13.
        int carry[3] = {0, 0, 0};
        for (int r = 0; r < rows; ++r) {
            BYTE* out = rowAt(r);
            std::memset(out, 0, stride);
            const BYTE* in = source.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w) * 3;
            for (int x = 0; x < w; ++x) {
                int c[3];
                for (int k = 0; k < 3; ++k) {
                    int v = in[3 * x + k];
                    if (mode == 1) {
                        // Limited to 255, so that the level stays within 31 and does not spill
                        // into the neighbouring field.
                        v = std::min(255, v + carry[k]);
                        carry[k] = v & 7;
                    }
                    c[k] = v / 8;
                }
                // Five bits each with red on top and blue at the bottom, stored low byte first, as
                // ForEachPixel reads them.
                const int value = (c[2] << 10) | (c[1] << 5) | c[0];
                out[2 * x] = static_cast<BYTE>(value);
                out[2 * x + 1] = static_cast<BYTE>(value >> 8);
            }
        }
        return true;
    }

    if (bitCount == 24) {
        for (int r = 0; r < rows; ++r) {
            BYTE* out = rowAt(r);
            std::memset(out, 0, stride);
            std::memcpy(out, source.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w) * 3,
                        static_cast<std::size_t>(w) * 3);
        }
        return true;
    }

    // 32 bits: the unpacked words are the rows (a 32-bit row has no padding).
    std::memcpy(m_bits, source.data(), source.size());
    return true;
}

// Resamples in memory row order and keeps depth, colour table and direction. The new pixels are
// built in a separate buffer, so the image is unchanged when the size is refused or there is no
// memory.
bool DibStream::Resize(int width, int height)
{
    if (!m_header || !m_bits || width < 1 || height < 1 || !IsHandledBitCount(m_header->biBitCount))
        return false;
    const int bits = m_header->biBitCount;
    const int srcW = GetWidth();
    const int srcRows = GetAbsHeight();
    const std::int64_t newStride = StrideOf(bits, width);
    const std::uint64_t newBytes = static_cast<std::uint64_t>(newStride) * static_cast<std::uint64_t>(height);
    // Checked in 64 bits before the allocation, so a huge size cannot wrap round to a small one.
    if (newBytes > kMaxImageBytes)
        return false;
    auto* out = static_cast<BYTE*>(std::malloc(newBytes));
    if (!out)
        return false;
    const std::vector<AxisEntry> cols = AxisTable(srcW, width);
    const std::vector<AxisEntry> rowTable = AxisTable(srcRows, height);
    const std::size_t stride = static_cast<std::size_t>(GetStride());
    // 1- and 4-bit pixels are OR-ed in; the other depths only need clean
    // row padding.
    std::memset(out, 0, newBytes);
    for (int y = 0; y < height; ++y) {
        const AxisEntry& re = rowTable[static_cast<std::size_t>(y)];
        BYTE* dst = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(newStride);
        // Up to 16 bits the nearer pixel is taken whole: palette indices cannot be averaged, and
        // the 16-bit fields cross byte borders.
        if (bits <= 16) {
            // The second row is taken when the first has less than half of the weight; an even
            // split of 128 to 128 stays with the first.
            const int sr = re.w0 < 128 ? re.i1 : re.i;
            const BYTE* src = m_bits + static_cast<std::size_t>(sr) * stride;
            for (int x = 0; x < width; ++x) {
                const AxisEntry& ce = cols[static_cast<std::size_t>(x)];
                const int sx = ce.w0 < 128 ? ce.i1 : ce.i;
                switch (bits) {
                case 1:
                case 4:
                    // Index 0 needs no write, as the buffer is already zero.
                    if (const int v = PixelIndex(src, sx, bits))
                        SetPixelIndex(dst, x, bits, v);
                    break;
                case 8:
                    dst[x] = src[sx];
                    break;
                default:
                    dst[2 * x] = src[2 * sx];
                    dst[2 * x + 1] = src[2 * sx + 1];
                    break;
                }
            }
        } else {
            const int bpp = bits / 8;
            // The two source rows around the target row; each byte of a pixel, the fourth of 32
            // bits included, is blended on its own from four neighbours.
            const BYTE* top = m_bits + static_cast<std::size_t>(re.i) * stride;
            const BYTE* bottom = m_bits + static_cast<std::size_t>(re.i1) * stride;
            for (int x = 0; x < width; ++x) {
                const AxisEntry& ce = cols[static_cast<std::size_t>(x)];
                for (int k = 0; k < bpp; ++k) {
                    const int a = top[ce.i * bpp + k], b = top[ce.i1 * bpp + k];
                    const int c = bottom[ce.i * bpp + k], d = bottom[ce.i1 * bpp + k];
                    // The weights of each axis add up to 256, so the four products together weigh
                    // 65536. Dividing by that brings the value back to 0..255.
                    const std::int64_t v = static_cast<std::int64_t>(ce.w0 * a + ce.w1 * b) * re.w0 +
                                           static_cast<std::int64_t>(ce.w0 * c + ce.w1 * d) * re.w1;
                    dst[x * bpp + k] = static_cast<BYTE>(v / 65536);
                }
            }
        }
    }
    // The header changes only after the old width, row count and stride have been used for
    // reading. A top-down image stays top-down.
    m_header->biWidth = width;
    m_header->biHeight = m_header->biHeight < 1 ? -height : height;
    m_header->biSizeImage = static_cast<DWORD>(newBytes);
    AttachBits(out, kGlobalFixed);
    return true;
}

// Changes the size without scaling: the old picture is centred, cut off where the new size is
// smaller and surrounded by fill where it is larger. What fill means depends on the depth: a
// palette index up to 8 bits, otherwise the pixel's bytes with the lowest first.
bool DibStream::ResizeCanvas(int width, int height, DWORD fill)
{
    if (!m_header || !m_bits || width < 1 || height < 1 || !IsHandledBitCount(m_header->biBitCount))
        return false;
    const int bits = m_header->biBitCount;
    const std::int64_t newStride = StrideOf(bits, width);
    const std::uint64_t newBytes = static_cast<std::uint64_t>(newStride) * static_cast<std::uint64_t>(height);
    if (newBytes > kMaxImageBytes)
        return false;
    auto* out = static_cast<BYTE*>(std::malloc(newBytes));
    if (!out)
        return false;
    for (int r = 0; r < height; ++r) {
        BYTE* row = out + static_cast<std::size_t>(r) * static_cast<std::size_t>(newStride);
        // Below 8 bits the fill is spread over the whole byte: index 5 at 4 bits becomes 0x55, and
        // any non-zero value at 1 bit becomes 0xFF.
        switch (bits) {
        case 1: std::memset(row, fill ? 0xFF : 0, static_cast<std::size_t>(newStride)); break;
        case 4: std::memset(row, static_cast<int>((fill & 0x0F) * 0x11), static_cast<std::size_t>(newStride)); break;
        case 8: std::memset(row, static_cast<int>(fill & 0xFF), static_cast<std::size_t>(newStride)); break;
        default: {
            std::memset(row, 0, static_cast<std::size_t>(newStride));
            const int bpp = bits / 8;
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < bpp; ++k)
                    row[x * bpp + k] = static_cast<BYTE>(fill >> (8 * k));
        }
        }
    }
    const int oldW = GetWidth();
    const int oldRows = GetAbsHeight();
    const int copyW = std::min(oldW, width);
    const int copyRows = std::min(oldRows, height);
    // On each axis at most one of the two offsets is non-zero. Going from 10 to 4 pixels skips 3
    // source pixels, going from 4 to 10 leaves 3 filled pixels in front; an odd difference is
    // rounded down.
    const int srcX = width < oldW ? (oldW - width) / 2 : 0;
    const int dstX = width < oldW ? 0 : (width - oldW) / 2;
    const int srcY = height < oldRows ? (oldRows - height) / 2 : 0;
    const int dstY = height < oldRows ? 0 : (height - oldRows) / 2;
    const std::size_t stride = static_cast<std::size_t>(GetStride());
    for (int r = 0; r < copyRows; ++r) {
        const BYTE* src = m_bits + static_cast<std::size_t>(srcY + r) * stride;
        BYTE* dst = out + static_cast<std::size_t>(dstY + r) * static_cast<std::size_t>(newStride);
        // Below 8 bits the offsets need not fall on byte borders, so the pixels are moved one by
        // one.
        if (bits < 8) {
            for (int x = 0; x < copyW; ++x)
                SetPixelIndex(dst, dstX + x, bits, PixelIndex(src, srcX + x, bits));
        } else {
            const int bpp = bits / 8;
            std::memcpy(dst + static_cast<std::size_t>(dstX) * bpp, src + static_cast<std::size_t>(srcX) * bpp,
                        static_cast<std::size_t>(copyW) * bpp);
        }
    }
    m_header->biWidth = width;
    m_header->biHeight = m_header->biHeight < 0 ? -height : height;
    m_header->biSizeImage = static_cast<DWORD>(newBytes);
    AttachBits(out, kGlobalFixed);
    return true;
}

// Copies a rectangle at the same depth into target, replacing what it held. The rectangle must lie
// wholly inside the image; it is refused, not clipped. The target is left untouched when the
// rectangle is refused.
bool DibStream::CopyRectInto(DibStream& target, int x, int y, int width, int height) const
{
    if (!m_header || !m_bits || !IsHandledBitCount(m_header->biBitCount) || width <= 0 || height <= 0 || x < 0 ||
        y < 0 || static_cast<std::int64_t>(x) + width > GetWidth() ||
        static_cast<std::int64_t>(y) + height > GetAbsHeight())
        return false;
    const int bits = m_header->biBitCount;
    if (!target.Create(width, height, bits))
        return false;
    // Only as many entries as both tables have are copied, so neither is overrun.
    const int colours = std::min(GetColorCount(), target.GetColorCount());
    if (colours > 0)
        std::memcpy(target.GetColorTable(), GetColorTable(), static_cast<std::size_t>(colours) * sizeof(RGBQUAD));
    // Clears the row padding and, below 8 bits, the unused bits at the row ends, which the copying
    // does not write.
    std::memset(target.m_bits, 0, target.GetImageBytes());
    for (int row = 0; row < height; ++row) {
        // The rectangle's top row is the new image's top row.
        const BYTE* src = GetPixelAddress(0, y + row);
        BYTE* dst = target.GetPixelAddress(0, row);
        if (bits < 8) {
            for (int k = 0; k < width; ++k)
                SetPixelIndex(dst, k, bits, PixelIndex(src, x + k, bits));
        } else {
            const int bpp = bits / 8;
            std::memcpy(dst, src + static_cast<std::size_t>(x) * bpp, static_cast<std::size_t>(width) * bpp);
        }
    }
    return true;
}

// The caller gets the new image and has to release it; null when the rectangle is refused or there
// is no memory for the header.
DibStream* DibStream::CopyRect(int x, int y, int width, int height) const
{
    auto* copy = new DibStream;
    if (!CopyRectInto(*copy, x, y, width, height)) {
        copy->Release();
        return nullptr;
    }
    // The copy keeps this image's colour count.
    if (m_header->biBitCount <= 8 && copy->GetColorCount() != GetColorCount()) {
        // CopyRectInto creates the copy from size and depth alone, so a table of another length
        // needs a header block of its own, with the colours directly behind the header.
        BITMAPINFOHEADER* header = AllocHeader(GetColorCount());
        if (!header) {
            copy->Release();
            return nullptr;
        }
        *header = *copy->m_header;
        // Set after the header was copied over, which would otherwise bring back the count of the
        // copy.
        header->biClrUsed = static_cast<DWORD>(GetColorCount());
        std::memcpy(header + 1, GetColorTable(), static_cast<std::size_t>(GetColorCount()) * sizeof(RGBQUAD));
        // The old header is freed only after its fields have been taken over.
        copy->FreeHeader();
        copy->m_header = header;
        copy->m_headerKind = kGlobalFixed;
    }
    return copy;
}

// Cuts the rectangle out into a temporary image and then takes over its header fields and pixels.
// If that fails, this image is unchanged.
bool DibStream::Crop(int x, int y, int width, int height)
{
    DibStream part;
    if (!CopyRectInto(part, x, y, width, height))
        return false;
    // Only the header is copied, not the colours behind it. The table of this image stays, so its
    // colour count has to stay with it.
    const DWORD colourUsed = m_header->biClrUsed;
    std::memcpy(m_header, part.m_header, sizeof(BITMAPINFOHEADER));
    m_header->biClrUsed = colourUsed;
    BYTE* bits = part.m_bits;
    // The pixels now belong to this image; part must forget them, or both would hold the same
    // memory.
    part.m_bits = nullptr;
    part.m_bitsKind = kNone;
    AttachBits(bits, kGlobalFixed);
    return true;
}

// Flips all the bits of the pixel memory and leaves the colour table alone. With a palette this
// turns the index round, 3 into 12 at 4 bits, so the visible effect depends on the order of the
// table.
bool DibStream::Invert()
{
    if (!m_header || !m_bits)
        return false;
    const std::size_t bytes = GetImageBytes();
    for (std::size_t i = 0; i < bytes; ++i)
        m_bits[i] = static_cast<BYTE>(~m_bits[i]);
    return true;
}

// A factor below 1 scales the components towards black, one above 1 moves them towards white.
// Palette images are changed through their table and keep their indices. 16-bit images are
// refused, because their components are not whole bytes.
bool DibStream::AdjustBrightness(float factor)
{
    if (!m_header || !m_bits || factor < 0.0f)
        return false;
    const int bits = m_header->biBitCount;
    if (bits == 16 || !IsHandledBitCount(bits))
        return false;
    if (factor == 1.0f)
        return true;
    // The share of the distance to 255 that is added when brightening, so the result cannot pass
    // 255: factor 2 gives 0.5, and 100 becomes 100 + 77 = 177. Factor 0 makes this infinite, but
    // darkening does not use it.
    const float f = 1.0f - 1.0f / factor;
    auto adjust = [factor, f](BYTE& v) {
        if (factor > 1.0f)
            v = static_cast<BYTE>(v + static_cast<int>(static_cast<float>(255 - v) * f));
        else
            v = static_cast<BYTE>(static_cast<int>(factor * static_cast<float>(v) + 0.5f));
    };
    if (bits <= 8) {
        RGBQUAD* table = GetColorTable();
        for (int i = 0; i < GetColorCount(); ++i) {
            adjust(table[i].rgbBlue);
            adjust(table[i].rgbGreen);
            adjust(table[i].rgbRed);
        }
    } else if (bits == 24) {
        const std::size_t bytes = GetImageBytes();
        for (std::size_t i = 0; i < bytes; ++i)
            adjust(m_bits[i]);
    } else {
        // The fourth byte of each pixel is left as it is.
        const std::size_t count = static_cast<std::size_t>(GetWidth()) * static_cast<std::size_t>(GetAbsHeight());
        for (std::size_t i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                adjust(m_bits[4 * i + static_cast<std::size_t>(k)]);
    }
    return true;
}

// Moves the picture to the right by dx and down by dy; what leaves on one side comes in on the
// other.
bool DibStream::Roll(int dx, int dy)
{
    if (!m_header || !m_bits || !IsHandledBitCount(m_header->biBitCount))
        return false;
    const int w = GetWidth();
    const int rows = GetAbsHeight();
    const int bits = m_header->biBitCount;
    const std::size_t stride = static_cast<std::size_t>(GetStride());
    if (w <= 0 || rows <= 0)
        return false;
    // Turns a shift to the left into the equal shift to the right: with a width of 10, -3 becomes
    // 7.
    if (dx < 0)
        dx += w;
    dx %= w;
    // Bottom-up images store the lowest row first, so moving down means moving to lower memory
    // rows. With 10 rows, dy = 3 becomes -3 and then 7, and the bottom row lands in the third row
    // from the top.
    if (m_header->biHeight >= 0)
        dy = -dy;
    if (dy < 0)
        dy += rows;
    dy %= rows;
    if (dx > 0) {
        std::vector<BYTE> copy(stride);
        for (int r = 0; r < rows; ++r) {
            BYTE* row = m_bits + static_cast<std::size_t>(r) * stride;
            // The pixels are read from a copy, since writing in place would overwrite some that
            // have not been moved yet.
            std::memcpy(copy.data(), row, stride);
            for (int x = 0; x < w; ++x) {
                const int to = (x + dx) % w;
                if (bits < 8) {
                    SetPixelIndex(row, to, bits, PixelIndex(copy.data(), x, bits));
                } else {
                    const int bpp = bits / 8;
                    std::memcpy(row + static_cast<std::size_t>(to) * bpp, copy.data() + static_cast<std::size_t>(x) * bpp,
                                static_cast<std::size_t>(bpp));
                }
            }
        }
    }
    if (dy > 0) {
        // For the same reason the vertical shift needs a copy of all the rows; they are moved
        // whole, padding included.
        std::vector<BYTE> copy(m_bits, m_bits + GetImageBytes());
        for (int r = 0; r < rows; ++r)
            std::memcpy(m_bits + static_cast<std::size_t>((r + dy) % rows) * stride,
                        copy.data() + static_cast<std::size_t>(r) * stride, stride);
    }
    return true;
}
