#pragma once

#include "dsp/PartitionedResponse.h"
#include "dsp/RealFft.h"

#include <array>
#include <memory>
#include <vector>

namespace wrtx
{

/** Convolves one voice with a stereo response, without latency, in two levels of uniform
    partitions: the response's first two large blocks in small partitions transformed on every
    call (only when that part of the response is not silent), the rest in large partitions. The
    large level starts two large blocks into the response, so that each of its blocks can be
    worked out a share at a time while the block before it plays (the voice's transform, then the
    products, then the inverse transforms): no call carries a whole large block's work.

    The input's history is transformed once for both channels and shared by the responses, so a
    new response picks up the voice that came before it. In real time the old response fades out
    over 50 ms beside the new one; the response that is no longer used is handed back for the
    caller to let go of off the audio thread. Nothing allocates after prepare. */
class SwellConvolver
{
public:
    using Layout = PartitionedResponse::Layout;

    SwellConvolver();
    ~SwellConvolver();

    /** Allocates for responses of up to `longest` samples. */
    void prepare (double sampleRate, const Layout& layout, int longest);
    const Layout& layout() const noexcept { return shape; }

    /** Forgets the voice and what it owed the output, and ends a fade; the response stays. */
    void reset() noexcept;

    /** Right after a reset (before any voice), moves where the blocks begin: as if `samples` of
        silence had come since. The convolution is the same, only where its blocks fall (and with
        it the rounding) moves: instances started together then do their large transforms in
        different calls instead of all in the same one. Ignored once a voice has been heard. */
    void startAt (int samples) noexcept;

    /** Puts a response in place, at once, or fading the one that plays out over 50 ms (which is
        only possible while no fade is under way: canFadeIn()). Returns the response no longer
        used, if any, for the caller to let go of where it may be freed. */
    std::shared_ptr<const PartitionedResponse> install (std::shared_ptr<const PartitionedResponse> response, bool fade) noexcept;
    bool canFadeIn() const noexcept { return slots[static_cast<size_t> (1 - now)].response == nullptr; }

    /** A response whose fade-out has ended, once, for the caller to let go of off the audio thread. */
    std::shared_ptr<const PartitionedResponse> takeFadedOut() noexcept;

    bool isFading() const noexcept { return fadeLeft > 0; }

    /** The voice in, both channels of the swell out; `voice` may be `left`. */
    void process (const float* voice, float* left, float* right, int n) noexcept;

private:
    // The spectra of the last `depth` frames of one level, newest first by age.
    struct History
    {
        int bins = 0, depth = 0, newest = 0;
        std::vector<float> re, im;

        void allocate (int binCount, int frames);
        void clear() noexcept;
        void push (const float* frameRe, const float* frameIm) noexcept;
        const float* reAt (int age) const noexcept { return re.data() + slot (age) * static_cast<size_t> (bins); }
        const float* imAt (int age) const noexcept { return im.data() + slot (age) * static_cast<size_t> (bins); }
        size_t slot (int age) const noexcept { return static_cast<size_t> ((newest - age + depth) % depth); }
    };

    // A response in use and what it owes the output for the blocks under way.
    struct Slot
    {
        std::shared_ptr<const PartitionedResponse> response;
        bool smallOnEveryCall = false;                   // its first small partition is not silent
        std::array<std::vector<float>, 2> baseRe, baseIm;  // the small level's older partitions
        std::array<std::vector<float>, 2> smallOut;      // ... as audio, when the first is silent
        std::array<std::vector<float>, 2> largeOut;      // the large level's block playing

        // The large level's next block, worked out while this one plays.
        std::array<std::vector<float>, 2> nextRe, nextIm, nextOut;
        std::array<bool, 2> nextAny {};
        int nextDone = 0;  // units done: the products of each channel, then its inverse transform
        int nextFrom = 0;  // where in the block they began (a response put in place mid-block)
    };

    void catchUp (Slot& slot) noexcept;
    void smallBlockStarts (Slot& slot) noexcept;
    void largeBlockStarts (Slot& slot) noexcept;
    int largePartitionsUsed (const Slot& slot) const noexcept;
    int largeUnits (const Slot& slot) const noexcept { return 2 * largePartitionsUsed (slot) + 2; }
    void pushPendingFrame() noexcept;
    void workOnNextLarge (Slot& slot, int upTo) noexcept;
    void clearNextLarge (Slot& slot, int from) noexcept;
    int largeUnitsDue (const Slot& slot) const noexcept;
    void completeSmallBlock (bool transformed) noexcept;
    void completeLargeBlock() noexcept;
    void slotOutput (Slot& slot, int count, float* left, float* right) noexcept;

    Layout shape;
    int fadeLength = 2400;
    std::unique_ptr<RealFft> smallFft, largeFft;
    std::vector<float> smallFrame, largeFrame;  // the previous block and the one filling
    std::vector<float> pendingFrame;            // the large frame completed last, not yet transformed
    bool framePending = false;
    int smallPos = 0, largePos = 0;
    History smallHistory, largeHistory;
    std::vector<float> partRe, partIm;   // the small frame under way, transformed
    std::vector<float> accRe, accIm;     // a product being summed (large bins)
    std::vector<float> audio;            // an inverse transform (twice the large block)
    std::array<std::vector<float>, 2> pieceL, pieceR;  // a piece of output: [0] heard, [1] fading out

    std::array<Slot, 2> slots;
    bool heardSinceReset = false;
    int now = 0;          // the slot heard; the other one fades out while fadeLeft > 0
    int fadeLeft = 0;
};

} // namespace wrtx
