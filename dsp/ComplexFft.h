#pragma once

#include <vector>

namespace wrtx
{

/** A complex FFT of a power of two on separate real and imaginary arrays. It computes what the
    framework's generic transform computes, to the bit (the same radix-4 decimation in time, the
    same twiddles, the same operations on each element), so that the swell sounds exactly as it
    did; but it runs each stage as one pass over whole arrays that the compiler vectorises, with no
    recursion, no complex-multiply library calls and no lock. The framework's generic transform
    was most of the swell's cost on the audio thread.

    Nothing allocates after construction, and a transform changes nothing in the instance, so
    threads may share one. */
class ComplexFft
{
public:
    /** N = 2^order, order from 1 (smaller ones count as 1). Allocates. */
    explicit ComplexFft (int order);

    int size() const noexcept { return n; }

    /** N bins of `inRe`/`inIm` in, N out; the inverse is scaled by 1/N, as the framework's is.
        Input and output must not overlap. */
    void perform (const float* inRe, const float* inIm, float* outRe, float* outIm, bool inverse) const noexcept;

private:
    struct Stage
    {
        int radix = 4, length = 1;  // butterflies of `radix` points, `length` apart (2 only at the deepest)
        // The twiddles of each butterfly's points 1..radix-1, for each of `length` offsets: the
        // framework's table read at the stage's stride, laid out to be read in order.
        std::vector<float> forwardRe, forwardIm, inverseRe, inverseIm;
    };

    static std::vector<float> twiddleTable (int size, bool inverse);
    void buildOrder();
    void buildStages();
    static void radix4 (const Stage& stage, float* re, float* im, int blocks, bool inverse) noexcept;

    int n;
    std::vector<int> order;      // the input bin each output place starts from
    std::vector<Stage> stages;   // the deepest first
};

} // namespace wrtx
