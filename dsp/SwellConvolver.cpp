/*
 * Convolves a mono voice with a two-channel partitioned response using overlap-save in two tiers:
 * each frame is the previous block followed by the current one, transformed at twice the block
 * size, and each block of output is the second half of an inverse transform. The small tier keeps
 * a history of small-frame spectra and rebuilds each slot's sum at every small boundary. The large
 * tier spreads the products for the next large block over the samples of the current one and swaps
 * them in at the large boundary. Two slots each hold a response and its output state and share the
 * frames and histories, so a new response can crossfade in while the old one fades out.
 */
#include "dsp/SwellConvolver.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    constexpr double fadeSeconds = 0.05;

    // a += x * h over complex bins held as separate real and imaginary parts.
    void multiplyAdd (const float* __restrict xr, const float* __restrict xi, const float* __restrict hr,
                      const float* __restrict hi, float* __restrict ar, float* __restrict ai, int bins) noexcept
    {
        // bins is N/2 + 1, which covers the DC and Nyquist bins as RealFft lays them out.
        for (int k = 0; k < bins; ++k)
        {
            ar[k] += xr[k] * hr[k] - xi[k] * hi[k];
            ai[k] += xr[k] * hi[k] + xi[k] * hr[k];
        }
    }
} // namespace

//==============================================================================
void SwellConvolver::History::allocate (int binCount, int frames)
{
    bins = binCount;
    // A depth of at least 1 keeps the modulo in push defined; spectra are stored flat, frame after
    // frame, bins floats each.
    depth = std::max (1, frames);
    re.assign (static_cast<size_t> (bins * depth), 0.0f);
    im.assign (static_cast<size_t> (bins * depth), 0.0f);
    newest = 0;
}

void SwellConvolver::History::clear() noexcept
{
    std::fill (re.begin(), re.end(), 0.0f);
    std::fill (im.begin(), im.end(), 0.0f);
    newest = 0;
}

void SwellConvolver::History::push (const float* frameRe, const float* frameIm) noexcept
{
    newest = (newest + 1) % depth;
    std::copy_n (frameRe, bins, re.data() + slot (0) * static_cast<size_t> (bins));
    std::copy_n (frameIm, bins, im.data() + slot (0) * static_cast<size_t> (bins));
}

//==============================================================================
SwellConvolver::SwellConvolver() = default;
SwellConvolver::~SwellConvolver() = default;

void SwellConvolver::prepare (double sampleRate, const Layout& layout, int longest)
{
    shape = layout;
    // At 48000 Hz this is 2400 samples; it is at least 1, so the fade never divides by zero.
    fadeLength = std::max (1, static_cast<int> (std::floor (fadeSeconds * sampleRate)));

    const auto small = shape.smallBlock, large = shape.largeBlock;
    // For a small block of 64, orderFor(128) = 7, giving 128 points and 65 bins; the bin arrays
    // sized small + 1 below require 2 * small to be a power of two.
    smallFft = std::make_unique<RealFft> (RealFft::orderFor (2 * small));
    largeFft = std::make_unique<RealFft> (RealFft::orderFor (2 * large));

    smallFrame.assign (static_cast<size_t> (2 * small), 0.0f);
    largeFrame.assign (static_cast<size_t> (2 * large), 0.0f);
    pendingFrame.assign (static_cast<size_t> (2 * large), 0.0f);
    // Small partitions p >= 1 read the frame p - 1 old, so smallPartitions() frames of history
    // cover them.
    smallHistory.allocate (small + 1, shape.smallPartitions());
    largeHistory.allocate (large + 1, shape.largePartitionsFor (longest) + 1);  // and the frame of the block playing

    partRe.assign (static_cast<size_t> (small + 1), 0.0f);
    partIm.assign (static_cast<size_t> (small + 1), 0.0f);
    accRe.assign (static_cast<size_t> (large + 1), 0.0f);
    accIm.assign (static_cast<size_t> (large + 1), 0.0f);
    audio.assign (static_cast<size_t> (2 * large), 0.0f);

    for (auto& slot : slots)
    {
        slot.response.reset();
        for (int ch = 0; ch < 2; ++ch)
        {
            slot.baseRe[static_cast<size_t> (ch)].assign (static_cast<size_t> (small + 1), 0.0f);
            slot.baseIm[static_cast<size_t> (ch)].assign (static_cast<size_t> (small + 1), 0.0f);
            slot.smallOut[static_cast<size_t> (ch)].assign (static_cast<size_t> (small), 0.0f);
            slot.largeOut[static_cast<size_t> (ch)].assign (static_cast<size_t> (large), 0.0f);
            slot.nextRe[static_cast<size_t> (ch)].assign (static_cast<size_t> (large + 1), 0.0f);
            slot.nextIm[static_cast<size_t> (ch)].assign (static_cast<size_t> (large + 1), 0.0f);
            slot.nextOut[static_cast<size_t> (ch)].assign (static_cast<size_t> (large), 0.0f);
        }
    }
    for (size_t i = 0; i < 2; ++i)
    {
        pieceL[i].assign (static_cast<size_t> (small), 0.0f);
        pieceR[i].assign (static_cast<size_t> (small), 0.0f);
    }

    now = 0;
    reset();
}

void SwellConvolver::reset() noexcept
{
    // Clears the signal state but keeps both slots' responses and which slot is heard; each slot's
    // next large block is spread again from position 0.
    std::fill (smallFrame.begin(), smallFrame.end(), 0.0f);
    std::fill (largeFrame.begin(), largeFrame.end(), 0.0f);
    std::fill (pendingFrame.begin(), pendingFrame.end(), 0.0f);
    framePending = false;
    smallPos = largePos = 0;
    heardSinceReset = false;
    smallHistory.clear();
    largeHistory.clear();
    fadeLeft = 0;  // the response fading out waits for takeFadedOut()

    for (auto& slot : slots)
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            std::fill (slot.baseRe[ch].begin(), slot.baseRe[ch].end(), 0.0f);
            std::fill (slot.baseIm[ch].begin(), slot.baseIm[ch].end(), 0.0f);
            std::fill (slot.smallOut[ch].begin(), slot.smallOut[ch].end(), 0.0f);
            std::fill (slot.largeOut[ch].begin(), slot.largeOut[ch].end(), 0.0f);
        }
        clearNextLarge (slot, 0);
    }
}

void SwellConvolver::startAt (int samples) noexcept
{
    // Positions move only while nothing has been processed since reset, when the frames still hold
    // silence.
    if (heardSinceReset || shape.largeBlock <= 0)
        return;

    // Silence leaves every frame and spectrum at zero: only the positions move, and the next
    // large block's work is spread over what is left of this one.
    const auto start = std::max (0, samples) % shape.largeBlock;
    // For a large block of 1024, a small block of 128 and samples = 1500: start = 476, smallPos =
    // 92, largePos = 476, and the next block's work is spread over the last 548 samples.
    smallPos = start % shape.smallBlock;
    largePos = start;
    for (auto& slot : slots)
        clearNextLarge (slot, largePos);
}

std::shared_ptr<const PartitionedResponse> SwellConvolver::install (std::shared_ptr<const PartitionedResponse> response, bool fade) noexcept
{
    // A crossfade switches the heard slot: the new response goes into the other slot, the old one
    // keeps sounding from its slot while fadeLeft counts down, and the caller collects it later
    // through takeFadedOut().
    if (fade && canFadeIn() && slots[static_cast<size_t> (now)].response != nullptr)
    {
        now = 1 - now;
        slots[static_cast<size_t> (now)].response = std::move (response);
        catchUp (slots[static_cast<size_t> (now)]);
        fadeLeft = fadeLength;
        return nullptr;
    }

    // Without a fade the response replaces the heard one in place, and the old one is handed back
    // to the caller.
    auto& slot = slots[static_cast<size_t> (now)];
    auto replaced = std::move (slot.response);
    slot.response = std::move (response);
    catchUp (slot);
    return replaced;
}

std::shared_ptr<const PartitionedResponse> SwellConvolver::takeFadedOut() noexcept
{
    // While the fade runs the old response is still sounding; afterwards the fading slot's
    // response is moved out, which leaves that slot empty so that process() stops mixing it.
    if (fadeLeft > 0)
        return nullptr;
    return std::move (slots[static_cast<size_t> (1 - now)].response);
}

void SwellConvolver::catchUp (Slot& slot) noexcept
{
    // What the response owes the blocks under way, from the voice heard so far: as if it had
    // been in place all along.
    const auto* r = slot.response.get();
    // Partition 0 is applied on every call, to the part of the small block received so far, only
    // when the response has it for channel 0.
    slot.smallOnEveryCall = r != nullptr && r->smallPartitions() > 0 && r->small (0, 0) != nullptr;
    pushPendingFrame();  // the block playing is heard from the frames up to the one before it
    smallBlockStarts (slot);
    largeBlockStarts (slot);
    clearNextLarge (slot, largePos);  // worked out again, for this response, over the rest of the block
}

int SwellConvolver::largePartitionsUsed (const Slot& slot) const noexcept
{
    const auto* r = slot.response.get();
    // The cap at depth - 1 keeps largeBlockStarts, which reads frame p + 1, inside the history.
    return r != nullptr ? std::max (0, std::min (r->largePartitions(), largeHistory.depth - 1)) : 0;
}

void SwellConvolver::pushPendingFrame() noexcept
{
    // The frame completed at the last large boundary is transformed at most once: the first caller
    // after that boundary pushes it and clears the flag.
    if (! framePending)
        return;
    largeFft->forward (pendingFrame.data(), accRe.data(), accIm.data());
    largeHistory.push (accRe.data(), accIm.data());
    framePending = false;
}

void SwellConvolver::clearNextLarge (Slot& slot, int from) noexcept
{
    // Clamping keeps the span in largeUnitsDue at least 1, so it never divides by zero.
    slot.nextFrom = std::clamp (from, 0, shape.largeBlock - 1);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        if (slot.nextRe[ch].empty())
            continue;
        std::fill (slot.nextRe[ch].begin(), slot.nextRe[ch].end(), 0.0f);
        std::fill (slot.nextIm[ch].begin(), slot.nextIm[ch].end(), 0.0f);
        slot.nextAny[ch] = false;
    }
    slot.nextDone = 0;
}

int SwellConvolver::largeUnitsDue (const Slot& slot) const noexcept
{
    // Work due grows linearly from nextFrom to the block's end: with 10 units, nextFrom = 256, a
    // block of 1024 and largePos = 640, 10 * 384 / 768 = 5 units.
    const auto span = static_cast<long> (shape.largeBlock - slot.nextFrom);
    return static_cast<int> (static_cast<long> (largeUnits (slot)) * std::max (0, largePos - slot.nextFrom) / span);
}

void SwellConvolver::workOnNextLarge (Slot& slot, int upTo) noexcept
{
    // Partition p of the next block meets the frame p old now: the next block plays frames up to
    // the one completed last.
    const auto* r = slot.response.get();
    const auto used = largePartitionsUsed (slot);
    const auto bins = shape.largeBlock + 1;
    if (upTo > slot.nextDone)
        pushPendingFrame();

    for (upTo = std::min (upTo, largeUnits (slot)); slot.nextDone < upTo; ++slot.nextDone)
    {
        const auto unit = slot.nextDone;
        // Units below 2 * used are multiply-adds, grouped by channel (with used = 3, unit 4 is
        // channel 1, partition 1); each unit after them is one channel's inverse transform.
        if (unit < 2 * used)
        {
            const auto ch = static_cast<size_t> (unit / used);
            const auto p = unit % used;
            if (const auto* h = r->large (static_cast<int> (ch), p))
            {
                multiplyAdd (largeHistory.reAt (p), largeHistory.imAt (p), h->re.data(), h->im.data(), slot.nextRe[ch].data(),
                             slot.nextIm[ch].data(), bins);
                slot.nextAny[ch] = true;
            }
            continue;
        }

        const auto ch = static_cast<size_t> (unit - 2 * used);
        auto& out = slot.nextOut[ch];
        // A channel with no partition products is output as silence and skips its transform.
        if (! slot.nextAny[ch])
        {
            std::fill (out.begin(), out.end(), 0.0f);
            continue;
        }
        largeFft->inverse (slot.nextRe[ch].data(), slot.nextIm[ch].data(), audio.data());
        // In overlap-save the first half of the inverse holds circular wrap-around and the second
        // half is the block's output.
        std::copy_n (audio.data() + shape.largeBlock, shape.largeBlock, out.begin());
    }
}

void SwellConvolver::smallBlockStarts (Slot& slot) noexcept
{
    const auto* r = slot.response.get();
    const auto bins = shape.smallBlock + 1;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& re = slot.baseRe[static_cast<size_t> (ch)];
        auto& im = slot.baseIm[static_cast<size_t> (ch)];
        std::fill (re.begin(), re.end(), 0.0f);
        std::fill (im.begin(), im.end(), 0.0f);

        auto any = false;
        // Partitions from 1 on, each against the frame p - 1 old; partition 0 meets the block
        // under way, which is not yet complete.
        for (int p = 1; r != nullptr && p < std::min (r->smallPartitions(), smallHistory.depth + 1); ++p)
            if (const auto* h = r->small (ch, p))
            {
                multiplyAdd (smallHistory.reAt (p - 1), smallHistory.imAt (p - 1), h->re.data(), h->im.data(), re.data(), im.data(), bins);
                any = true;
            }

        auto& out = slot.smallOut[static_cast<size_t> (ch)];
        // With partition 0 applied on every call, slotOutput transforms base itself, so smallOut
        // stays at zero.
        if (slot.smallOnEveryCall || ! any)
        {
            std::fill (out.begin(), out.end(), 0.0f);
            continue;
        }
        smallFft->inverse (re.data(), im.data(), audio.data());
        std::copy_n (audio.data() + shape.smallBlock, shape.smallBlock, out.begin());
    }
}

void SwellConvolver::largeBlockStarts (Slot& slot) noexcept
{
    const auto* r = slot.response.get();
    const auto bins = shape.largeBlock + 1;

    for (int ch = 0; ch < 2; ++ch)
    {
        std::fill (accRe.begin(), accRe.end(), 0.0f);
        std::fill (accIm.begin(), accIm.end(), 0.0f);

        // The block playing meets the frames before the one completed last.
        auto any = false;
        // The index is p + 1 because catchUp pushes the pending frame first, which makes index 0
        // the frame completed last.
        for (int p = 0; r != nullptr && p < std::min (r->largePartitions(), largeHistory.depth - 1); ++p)
            if (const auto* h = r->large (ch, p))
            {
                multiplyAdd (largeHistory.reAt (p + 1), largeHistory.imAt (p + 1), h->re.data(), h->im.data(), accRe.data(), accIm.data(), bins);
                any = true;
            }

        auto& out = slot.largeOut[static_cast<size_t> (ch)];
        if (! any)
        {
            std::fill (out.begin(), out.end(), 0.0f);
            continue;
        }
        largeFft->inverse (accRe.data(), accIm.data(), audio.data());
        std::copy_n (audio.data() + shape.largeBlock, shape.largeBlock, out.begin());
    }
}

void SwellConvolver::completeSmallBlock (bool transformed) noexcept
{
    // When process() has already transformed the completed frame in this chunk, partRe and partIm
    // hold its spectrum.
    if (! transformed)
        smallFft->forward (smallFrame.data(), partRe.data(), partIm.data());
    smallHistory.push (partRe.data(), partIm.data());

    const auto small = static_cast<size_t> (shape.smallBlock);
    // The finished block moves into the first half as the next frame's overlap, and the second
    // half is zeroed so that partial transforms see zeros past smallPos.
    std::copy_n (smallFrame.begin() + static_cast<std::ptrdiff_t> (small), small, smallFrame.begin());
    std::fill (smallFrame.begin() + static_cast<std::ptrdiff_t> (small), smallFrame.end(), 0.0f);
    smallPos = 0;

    // Each slot's sum of earlier partitions for the new small block is rebuilt from the updated
    // history.
    for (auto& slot : slots)
        if (slot.response != nullptr)
            smallBlockStarts (slot);
}

void SwellConvolver::completeLargeBlock() noexcept
{
    // What the spread left undone (a block cut short by a new response, say) is done now.
    for (auto& slot : slots)
    {
        if (slot.response == nullptr)
            continue;
        workOnNextLarge (slot, largeUnits (slot));
        std::swap (slot.largeOut, slot.nextOut);
        clearNextLarge (slot, 0);
    }
    // This push is needed when no slot had a response during the block, because workOnNextLarge
    // then never pushed the pending frame.
    pushPendingFrame();

    // The frame just completed is transformed in the next block, beside the products it serves.
    std::copy (largeFrame.begin(), largeFrame.end(), pendingFrame.begin());
    framePending = true;

    const auto large = static_cast<size_t> (shape.largeBlock);
    // Only the first half is renewed: process() writes every sample of the second half before the
    // next boundary.
    std::copy_n (largeFrame.begin() + static_cast<std::ptrdiff_t> (large), large, largeFrame.begin());
    largePos = 0;
}

void SwellConvolver::slotOutput (Slot& slot, int count, float* left, float* right) noexcept
{
    const auto* r = slot.response.get();
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* out = ch == 0 ? left : right;
        const auto& large = slot.largeOut[static_cast<size_t> (ch)];
        // largePos and smallPos are still the chunk's start positions, because process() advances
        // them only afterwards.
        std::copy_n (large.data() + largePos, count, out);

        if (! slot.smallOnEveryCall)
        {
            const auto& small = slot.smallOut[static_cast<size_t> (ch)];
            for (int i = 0; i < count; ++i)
                out[i] += small[static_cast<size_t> (smallPos + i)];
            continue;
        }

        // The block under way, as far as it has come, against the first small partition.
        const auto bins = shape.smallBlock + 1;
        const auto* h = r->small (ch, 0);
        std::copy_n (slot.baseRe[static_cast<size_t> (ch)].data(), bins, accRe.data());
        std::copy_n (slot.baseIm[static_cast<size_t> (ch)].data(), bins, accIm.data());
        multiplyAdd (partRe.data(), partIm.data(), h->re.data(), h->im.data(), accRe.data(), accIm.data(), bins);
        // This costs one inverse per call: base carries partitions 1 and up, the product adds the
        // block received so far, and the samples from small + smallPos onward are the new outputs.
        smallFft->inverse (accRe.data(), accIm.data(), audio.data());
        for (int i = 0; i < count; ++i)
            out[i] += audio[static_cast<size_t> (shape.smallBlock + smallPos + i)];
    }
}

void SwellConvolver::process (const float* voice, float* left, float* right, int n) noexcept
{
    const auto small = shape.smallBlock;
    // Once any sample arrives, startAt() stops moving the positions.
    heardSinceReset = heardSinceReset || n > 0;
    auto& heard = slots[static_cast<size_t> (now)];
    auto& fading = slots[static_cast<size_t> (1 - now)];

    for (int o = 0; o < n;)
    {
        // Chunks end at small block boundaries: with small = 64, smallPos = 50 and n = 100, the
        // chunks are 14, 64 and 22 samples.
        const auto m = std::min (n - o, small - smallPos);
        std::copy_n (voice + o, m, smallFrame.data() + small + smallPos);
        std::copy_n (voice + o, m, largeFrame.data() + shape.largeBlock + largePos);

        const auto fadingOut = fadeLeft > 0 && fading.response != nullptr;
        const auto partial = (heard.response != nullptr && heard.smallOnEveryCall) || (fadingOut && fading.smallOnEveryCall);
        if (partial)
            smallFft->forward (smallFrame.data(), partRe.data(), partIm.data());

        auto* outL = left + o;
        auto* outR = right + o;
        if (heard.response != nullptr)
        {
            slotOutput (heard, m, pieceL[0].data(), pieceR[0].data());
            std::copy_n (pieceL[0].data(), m, outL);
            std::copy_n (pieceR[0].data(), m, outR);
        }
        else
        {
            std::fill_n (outL, m, 0.0f);
            std::fill_n (outR, m, 0.0f);
        }

        if (fadingOut)
        {
            slotOutput (fading, m, pieceL[1].data(), pieceR[1].data());
            for (int i = 0; i < m && fadeLeft > 0; ++i)
            {
                // s falls from (L - 1) / L to 0: with L = 2400 the first sample keeps 2399/2400 of
                // the old response and the last keeps none. If the fade ends mid-chunk, the rest
                // of the chunk carries the new response alone.
                const auto s = static_cast<float> (--fadeLeft) / static_cast<float> (fadeLength);
                outL[i] = outL[i] * (1.0f - s) + pieceL[1][static_cast<size_t> (i)] * s;
                outR[i] = outR[i] * (1.0f - s) + pieceR[1][static_cast<size_t> (i)] * s;
            }
        }

        smallPos += m;
        largePos += m;

        // The next large block's share of work for the samples that have passed.
        for (auto& slot : slots)
            if (slot.response != nullptr)
                workOnNextLarge (slot, largeUnitsDue (slot));

        // partial is passed so that the frame completed in this chunk is not transformed twice.
        if (smallPos == small)
            completeSmallBlock (partial);
        if (largePos == shape.largeBlock)
            completeLargeBlock();
        o += m;
    }
}

} // namespace wrtx
