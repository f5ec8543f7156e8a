/*
 * Computes a power-of-two complex FFT on split real and imaginary arrays as a fixed series of
 * butterfly passes. Construction factors N into radix-4 stages, with one radix-2 stage at the
 * deepest level when the order is odd. It records in `order` which input bin each output place
 * starts from, and copies each stage's twiddles out of one full table into contiguous runs.
 * perform runs the deepest stage straight from the input through `order` into the output, then
 * every other stage in place on the output, and for the inverse scales by 1/N. perform only reads
 * the members built in the constructor.
 */
#include "dsp/ComplexFft.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace wrtx
{

namespace
{
    // The framework's factoring of a transform's size: fours while they divide, then twos.
    std::vector<std::pair<int, int>> radicesAndLengths (int size)
    {
        // Each pair is (radix, what is left after dividing it out). 8 gives (4, 2) then (2, 1),
        // and 16 gives (4, 4) then (4, 1), so a 2 can appear only once, as the last pair with
        // length 1.
        std::vector<std::pair<int, int>> factors;
        for (auto left = size; left > 1;)
        {
            const auto radix = left % 4 == 0 ? 4 : 2;
            left /= radix;
            factors.emplace_back (radix, left);
        }
        return factors;
    }
} // namespace

// The order is clamped to 1..30, so N runs from 2 to 2^30 and 1 << order never overflows an int;
// an order of 0 or below gives N = 2.
ComplexFft::ComplexFft (int fftOrder) : n (1 << std::clamp (fftOrder, 1, 30))
{
    buildOrder();
    buildStages();
}

std::vector<float> ComplexFft::twiddleTable (int size, bool inverse)
{
    // Interleaved: e^(+-2 pi i k / size), built from the first quarter by symmetry exactly as the
    // framework builds it, so that every value is the same float.
    std::vector<float> table (2 * static_cast<size_t> (size));
    const auto at = [&table] (int k) -> float* { return table.data() + 2 * static_cast<size_t> (k); };
    // The sign is negative for the forward table and positive for the inverse.
    const auto factor = (inverse ? 2.0 : -2.0) * M_PI / static_cast<double> (size);

    // For N up to 4 every entry is computed with cos and sin; above that only the first quarter
    // is, and the rest is derived below.
    const auto direct = size <= 4 ? size : size / 4;
    for (int k = 0; k < direct; ++k)
    {
        const auto phase = k * factor;
        at (k)[0] = static_cast<float> (std::cos (phase));
        at (k)[1] = static_cast<float> (std::sin (phase));
    }
    if (size <= 4)
        return table;

    // The second quarter is the first turned by a quarter turn: times -i forward, taking (a, b) to
    // (b, -a), and times +i inverse, taking (a, b) to (-b, a).
    for (int k = size / 4; k < size / 2; ++k)
    {
        const auto* other = at (k - size / 4);
        at (k)[0] = inverse ? -other[1] : other[1];
        at (k)[1] = inverse ? other[0] : -other[0];
    }
    at (size / 2)[0] = -1.0f;
    at (size / 2)[1] = 0.0f;
    // The second half holds conjugates of the first, w[k] = conj(w[N - k]). For N = 8, entries
    // 4..7 come from 4, 3, 2, 1, and entry N/2 is its own mirror, so it reads the value set just
    // above.
    for (int k = size / 2; k < size; ++k)
    {
        const auto* mirror = at (size - k);
        at (k)[0] = mirror[0];
        at (k)[1] = -mirror[1];
    }
    return table;
}

void ComplexFft::buildOrder()
{
    // Where the framework's recursion reads each leaf from: the digits of the index reversed.
    const auto factors = radicesAndLengths (n);
    order.assign (static_cast<size_t> (n), 0);
    // std::function lets the lambda call itself, with one level per factor. Each call splits a
    // sequence starting at `in` with spacing `stride` into `radix` interleaved ones, each in its
    // own block of `length` places. For N = 8, with factors (4, 2) and (2, 1), order becomes 0, 4,
    // 1, 5, 2, 6, 3, 7.
    std::function<void (int, int, int, size_t)> place = [&] (int in, int out, int stride, size_t level)
    {
        const auto [radix, length] = factors[level];
        for (int q = 0; q < radix; ++q)
        {
            if (length == 1)
                order[static_cast<size_t> (out + q)] = in + q * stride;
            else
                place (in + q * stride, out + q * length, stride * radix, level + 1);
        }
    };
    place (0, 0, 1, 0);
}

void ComplexFft::buildStages()
{
    const auto factors = radicesAndLengths (n);
    const auto forward = twiddleTable (n, false), inverse = twiddleTable (n, true);

    // stride is the product of the shallower stages' radices, so stride × radix × length = N at
    // every stage.
    auto stride = 1;
    for (const auto& [radix, length] : factors)
    {
        Stage stage;
        stage.radix = radix;
        stage.length = length;
        const auto points = static_cast<size_t> ((radix - 1) * length);
        for (auto* part : { &stage.forwardRe, &stage.forwardIm, &stage.inverseRe, &stage.inverseIm })
            part->resize (points);

        // Point q's twiddle at offset i is table entry q·i·stride, stored at (q - 1)·length + i so
        // that each point's twiddles form one run for radix4. Since q < radix and i < length, the
        // index stays below N: for N = 16, stage (4, 4) reads entries 0 to 9 and stage (4, 1) only
        // entry 0.
        for (int q = 1; q < radix; ++q)
            for (int i = 0; i < length; ++i)
            {
                const auto k = static_cast<size_t> (q * i * stride);
                const auto place = static_cast<size_t> ((q - 1) * length + i);
                stage.forwardRe[place] = forward[2 * k];
                stage.forwardIm[place] = forward[2 * k + 1];
                stage.inverseRe[place] = inverse[2 * k];
                stage.inverseIm[place] = inverse[2 * k + 1];
            }

        stages.push_back (std::move (stage));
        stride *= radix;
    }
    std::reverse (stages.begin(), stages.end());  // the recursion's butterflies run from the deepest up
}

namespace
{
    // One radix-4 butterfly at each of `length` offsets of a block. Each line is one of the
    // framework's complex operations, in its order.
    template <bool inverse>
    void butterflies4 (float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                       float* __restrict r2, float* __restrict i2, float* __restrict r3, float* __restrict i3,
                       const float* __restrict w1r, const float* __restrict w1i, const float* __restrict w2r,
                       const float* __restrict w2i, const float* __restrict w3r, const float* __restrict w3i, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
        {
            // Points 1 to 3 are multiplied by their twiddles; point 0 never is.
            const auto s0r = r1[i] * w1r[i] - i1[i] * w1i[i], s0i = r1[i] * w1i[i] + i1[i] * w1r[i];
            const auto s1r = r2[i] * w2r[i] - i2[i] * w2i[i], s1i = r2[i] * w2i[i] + i2[i] * w2r[i];
            const auto s2r = r3[i] * w3r[i] - i3[i] * w3i[i], s2i = r3[i] * w3i[i] + i3[i] * w3r[i];
            // Outputs 0 and 2 are (a0 + s1) plus and minus (s0 + s2). Outputs 1 and 3 combine (a0
            // - s1) with (s0 - s2) turned by -i forward or +i inverse, which is why the inverse
            // changes signs only in the last four lines.
            const auto s3r = s0r + s2r, s3i = s0i + s2i;
            const auto s4r = s0r - s2r, s4i = s0i - s2i;
            const auto s5r = r0[i] - s1r, s5i = i0[i] - s1i;
            const auto d0r = r0[i] + s1r, d0i = i0[i] + s1i;
            r2[i] = d0r - s3r;
            i2[i] = d0i - s3i;
            r0[i] = d0r + s3r;
            i0[i] = d0i + s3i;
            r1[i] = inverse ? s5r - s4i : s5r + s4i;
            i1[i] = inverse ? s5i + s4r : s5i - s4r;
            r3[i] = inverse ? s5r + s4i : s5r - s4i;
            i3[i] = inverse ? s5i - s4r : s5i + s4r;
        }
    }

    // The deepest stage (butterflies of one offset, all with the table's first twiddle), reading
    // its points straight from the input in the recursion's order: no pass of its own for the
    // reordering, and no call per butterfly.
    template <bool inverse>
    void leaves4 (const float* __restrict inRe, const float* __restrict inIm, const int* __restrict from,
                  float* __restrict re, float* __restrict im, int blocks, float wr, float wi) noexcept
    {
        // Each butterfly's four results go to four consecutive output places, with the input bins
        // taken through `order`.
        for (int b = 0; b < 4 * blocks; b += 4)
        {
            const auto a0r = inRe[from[b]], a0i = inIm[from[b]];
            const auto a1r = inRe[from[b + 1]], a1i = inIm[from[b + 1]];
            const auto a2r = inRe[from[b + 2]], a2i = inIm[from[b + 2]];
            const auto a3r = inRe[from[b + 3]], a3i = inIm[from[b + 3]];
            const auto s0r = a1r * wr - a1i * wi, s0i = a1r * wi + a1i * wr;
            const auto s1r = a2r * wr - a2i * wi, s1i = a2r * wi + a2i * wr;
            const auto s2r = a3r * wr - a3i * wi, s2i = a3r * wi + a3i * wr;
            const auto s3r = s0r + s2r, s3i = s0i + s2i;
            const auto s4r = s0r - s2r, s4i = s0i - s2i;
            const auto s5r = a0r - s1r, s5i = a0i - s1i;
            const auto d0r = a0r + s1r, d0i = a0i + s1i;
            re[b + 2] = d0r - s3r;
            im[b + 2] = d0i - s3i;
            re[b] = d0r + s3r;
            im[b] = d0i + s3i;
            re[b + 1] = inverse ? s5r - s4i : s5r + s4i;
            im[b + 1] = inverse ? s5i + s4r : s5i - s4r;
            re[b + 3] = inverse ? s5r + s4i : s5r - s4i;
            im[b + 3] = inverse ? s5i - s4r : s5i + s4r;
        }
    }

    void leaves2 (const float* __restrict inRe, const float* __restrict inIm, const int* __restrict from,
                  float* __restrict re, float* __restrict im, int blocks, float wr, float wi) noexcept
    {
        // One radix-2 butterfly per pair of output places: a0 plus and minus the twiddled a1.
        for (int b = 0; b < 2 * blocks; b += 2)
        {
            const auto a0r = inRe[from[b]], a0i = inIm[from[b]];
            const auto a1r = inRe[from[b + 1]], a1i = inIm[from[b + 1]];
            const auto sr = a1r * wr - a1i * wi, si = a1r * wi + a1i * wr;
            re[b + 1] = a0r - sr;
            im[b + 1] = a0i - si;
            re[b] = a0r + sr;
            im[b] = a0i + si;
        }
    }
} // namespace

// A stage's points lie `length` apart inside blocks of 4·length places, and the blocks follow one
// another with no gap.
void ComplexFft::radix4 (const Stage& stage, float* re, float* im, int blocks, bool inverse) noexcept
{
    const auto length = stage.length;
    const auto* wr = (inverse ? stage.inverseRe : stage.forwardRe).data();
    const auto* wi = (inverse ? stage.inverseIm : stage.forwardIm).data();
    // The template instance is chosen once per stage, not once per element.
    const auto run = inverse ? butterflies4<true> : butterflies4<false>;

    for (int b = 0; b < blocks; ++b)
    {
        auto* r = re + static_cast<size_t> (4 * b * length);
        auto* i = im + static_cast<size_t> (4 * b * length);
        run (r, i, r + length, i + length, r + 2 * length, i + 2 * length, r + 3 * length, i + 3 * length,
             wr, wi, wr + length, wi + length, wr + 2 * length, wi + 2 * length, length);
    }
}

void ComplexFft::perform (const float* inRe, const float* inIm, float* outRe, float* outIm, bool inverse) const noexcept
{
    const auto& leaves = stages.front();  // its length is 1; a radix of 2 only ever comes here
    // The deepest stage's only twiddle is table entry 0.
    const auto wr = (inverse ? leaves.inverseRe : leaves.forwardRe).front();
    const auto wi = (inverse ? leaves.inverseIm : leaves.forwardIm).front();
    // With an even order the leaves are radix 4 over n / 4 blocks; with an odd one they are radix
    // 2 over n / 2 blocks.
    if (leaves.radix == 4)
        (inverse ? leaves4<true> : leaves4<false>) (inRe, inIm, order.data(), outRe, outIm, n / 4, wr, wi);
    else
        leaves2 (inRe, inIm, order.data(), outRe, outIm, n / 2, wr, wi);

    // For N = 8 the stages are (2, 1) and (4, 2): leaves2 runs 4 pairs, and then one radix-4 pass
    // with a single block of 8 places finishes.
    for (size_t s = 1; s < stages.size(); ++s)
        radix4 (stages[s], outRe, outIm, n / (4 * stages[s].length), inverse);

    if (inverse)
    {
        // The reciprocal is multiplied in rather than dividing each element.
        const auto scale = 1.0f / static_cast<float> (n);
        for (int j = 0; j < n; ++j)
        {
            outRe[j] *= scale;
            outIm[j] *= scale;
        }
    }
}

} // namespace wrtx
