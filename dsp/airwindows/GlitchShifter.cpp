/*
 * Shifts pitch without latency: each channel writes its input and fed-back output into an integer
 * ring, and a fractional read head moves through it at a rate set by Note and Trim. run records
 * where the written signal crosses zero. When the head leaves the ring, jump lands it on the
 * crossing whose samples best match the recent output, and readAt interpolates there.
 */
#include "dsp/airwindows/GlitchShifter.h"

#include "dsp/airwindows/Hosted.h"
#include "dsp/airwindows/Registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvelworks::airwindows
{

namespace
{
    constexpr double fullScale = 8388352.0;

    // The ring and the output history hold integers. Thirty-two times full scale is far above
    // anything the effect meets, and low enough that the sums of four of them below stay inside an
    // int; louder input or an extrapolation that keeps growing is held there.
    constexpr int ringLimit = 1 << 28;

    // Clamps before the cast, so the cast cannot overflow; 1e12 becomes 268435456.
    int held (double value) noexcept
    {
        return static_cast<int> (std::clamp (value, -static_cast<double> (ringLimit), static_cast<double> (ringLimit)));
    }

    // C++ % keeps the sign of the dividend: wrap(-1, 6) first gets -1, then 5.
    int wrap (int position, int w) noexcept
    {
        const auto r = position % w;
        return r < 0 ? r + w : r;
    }
} // namespace

void register_GlitchShifter()
{
    registerEffect ("GlitchShifter", makeHosted<GlitchShifter>);
}

GlitchShifter::GlitchShifter() : AudioEffectX (numParams) {}

GlitchShifter::GlitchShifter (detail::Random& random) : AudioEffectX (numParams), dither (random) {}

AudioEffectX* GlitchShifter::createEffectInstance()
{
    return new GlitchShifter();
}

int GlitchShifter::widthFor (float tighten) noexcept
{
    // At Tighten 0.5, loose is 0.5, 1 - 0.25 = 0.75, and 65536 - 49147.5 truncates to 16388.
    const auto loose = 1.0 - static_cast<double> (tighten);
    return static_cast<int> (65536.0 - 65530.0 * (1.0 - loose * loose));
}

void GlitchShifter::setParameter (int index, float value)
{
    values[static_cast<size_t> (index)] = value;
}

float GlitchShifter::getParameter (int index)
{
    return values[static_cast<size_t> (index)];
}

void GlitchShifter::getParameterName (int index, char* text)
{
    static constexpr const char* names[] { "Note", "Trim", "Tighten", "Feedbck", "Dry/Wet" };
    writeText (text, names[index]);
}

void GlitchShifter::getParameterLabel (int index, char* text)
{
    writeText (text, index == 0 ? "semi" : "");
}

void GlitchShifter::getParameterDisplay (int index, char* text)
{
    char buffer[32];
    const auto v = values[static_cast<size_t> (index)];
    // Note 0 … 1 truncates to -12 … +12: 0.5 gives 12.4995, then 12, then 0.
    if (index == 0)
        std::snprintf (buffer, sizeof (buffer), "%d", static_cast<int> (v * 24.999f) - 12);
    else if (index == 1)
        std::snprintf (buffer, sizeof (buffer), "%.2f", static_cast<double> (v) * 2.0 - 1.0);
    else
        std::snprintf (buffer, sizeof (buffer), "%.2f", static_cast<double> (v));
    writeText (text, buffer);
}

bool GlitchShifter::getEffectName (char* name)
{
    writeName (name, "GlitchShifter");
    return true;
}

double GlitchShifter::air (Channel& c, double x) const noexcept
{
    // The input's change since the last call goes into the accumulator that flip picks and out of
    // the other. Both then close 1/256 of their gap and shrink by 1.0001, the even one using the
    // odd one already updated.
    auto a = c.airPrevious - x;
    if (! flip)
    {
        c.airOdd += a;
        c.airEven -= a;
        a = c.airOdd;
    }
    else
    {
        c.airEven += a;
        c.airOdd -= a;
        a = c.airEven;
    }
    c.airOdd = (c.airOdd - (c.airOdd - c.airEven) / 256.0) / 1.0001;
    c.airEven = (c.airEven - (c.airEven - c.airOdd) / 256.0) / 1.0001;
    c.airPrevious = x;
    return a;
}

void GlitchShifter::jump (Channel& c, int w, double penalty, double direction) noexcept
{
    // With no crossings stored, the head just moves one ring width.
    if (c.crossingCount == 0)
    {
        c.read += direction * w;
    }
    else
    {
        // Each crossing's three samples are compared with the recent output, with y0 counted
        // twice. The lowest signed score wins, and subtracting j times the penalty (Tighten cubed)
        // favours larger j. If no score falls below the starting value, slot 0 is used.
        const auto outline = 2 * c.y0 + c.y1 + c.y2;
        auto best = 99999999.0;
        auto bestSlot = 0;

        for (int j = c.crossingCount - 1; j >= 0; --j)
        {
            auto slot = c.crossingIndex + j;
            if (slot > 256)
                slot -= 256;
            const auto& crossing = c.crossings[static_cast<size_t> (slot)];
            const auto score = static_cast<double> (outline - (crossing.at + crossing.before + crossing.twoBefore))
                             - static_cast<double> (j) * penalty;
            if (score < best)
            {
                best = score;
                bestSlot = slot;
            }
        }

        // Lands as far past the chosen crossing as the output is past its own last crossing. The
        // crossings are then cleared, and jumped asks run to smooth the next sample.
        c.read = c.crossings[static_cast<size_t> (bestSlot)].position - c.sinceCrossing;
    }

    c.crossingIndex = 0;
    c.crossingCount = 0;
    c.jumped = true;
}

int GlitchShifter::readAt (const Channel& c, int w) const noexcept
{
    const auto whole = std::floor (c.read);
    // A width narrowed since the last jump can leave the read position more than one ring away;
    // wrapping keeps every read inside the ring.
    auto i = static_cast<int> (std::fmod (static_cast<double> (writeCount) - whole, static_cast<double> (w)));
    if (i < 0)
        i += w;
    const auto t = c.read - whole;
    const auto& p = c.ring;
    const auto a = p[static_cast<size_t> (i)], b = p[static_cast<size_t> (i + 1)], d = p[static_cast<size_t> (i + 2)];

    // Averages b with a blend of a and d at fraction t, after removing a fiftieth of the second
    // difference: t = 0, a = 0, b = 100, d = 0 gives (100 + 4) / 2 = 52.
    auto y = static_cast<int> ((1.0 - t) * a) + b + static_cast<int> (t * d);
    return (y - (a - 2 * b + d) / 50) / 2;
}

template <typename Sample, typename Store>
void GlitchShifter::run (Sample** in, int n, Store&& store)
{
    const auto note = values[0], trim = values[1];
    const auto tighten = static_cast<double> (values[2]);
    const auto w = widthFor (values[2]);
    const auto penalty = tighten * tighten * tighten;
    const auto feedback = static_cast<double> (values[3]) / 1.5;
    const auto wet = static_cast<double> (values[4]);
    const auto dry = 1.0 - wet;

    // Speed is the change in delay per sample. Note +12 gives 1, so the head reads two samples per
    // written one, an octave up. Note -12 gives -1, halved to -0.5, so the head reads half a
    // sample per sample, an octave down.
    auto speed = (static_cast<int> (note * 24.999f) - 12) / 12.0 + (static_cast<double> (trim) * 2.0 - 1.0);
    if (speed < 0.0)
        speed /= 2.0;

    for (int i = 0; i < n; ++i)
    {
        // Crossing positions belong to the old width, so they are discarded.
        if (w != widthSeen)
        {
            for (auto& c : channels)
                c.crossingIndex = c.crossingCount = 0;
            widthSeen = w;
        }

        writeCount = writeCount < w ? writeCount + 1 : 0;

        for (int ch = 0; ch < 2; ++ch)
        {
            auto& c = channels[static_cast<size_t> (ch)];
            const auto x = dither.replaceTiny (ch, static_cast<double> (in[ch][i]));
            const auto a = air (c, x);

            // Each sample is also stored w slots further on, so readAt's three reads from any i up
            // to w - 1 stay inside the array without wrapping.
            const auto v = held (c.y0 * feedback + (x + a) * fullScale);
            c.ring[static_cast<size_t> (writeCount)] = v;
            c.ring[static_cast<size_t> (writeCount + w)] = v;

            const auto q1 = c.ring[static_cast<size_t> (wrap (writeCount - 1, w))];
            const auto q0 = c.ring[static_cast<size_t> (writeCount)];
            // Only a strict sign change records a crossing. The index cycles through all 257 slots
            // and the count stops at 256.
            if ((q1 < 0 && q0 > 0) || (q1 > 0 && q0 < 0))
            {
                c.crossingIndex = c.crossingIndex > 255 ? 0 : c.crossingIndex + 1;
                c.crossingCount = c.crossingCount > 255 ? 256 : c.crossingCount + 1;
                c.crossings[static_cast<size_t> (c.crossingIndex)]
                    = { writeCount, q0, q1, c.ring[static_cast<size_t> (wrap (writeCount - 2, w))] };
            }

            c.read -= speed;
            if (c.read > w)
                jump (c, w, penalty, -1.0);
            if (c.read < 0.0)
                jump (c, w, penalty, 1.0);

            auto y = readAt (c, w);
            // A value beyond full scale is replaced by extrapolating from the last two outputs.
            if (std::abs (static_cast<double> (y)) > fullScale)
                y = held (2.0 * c.y0 - c.y1);

            c.sinceCrossing = c.sinceCrossing < w ? c.sinceCrossing + 1 : 0;

            if (c.jumped)
            {
                // After a jump, the sample is averaged with the extrapolation 2*y0 - y1.
                y = (2 * c.y0 + y - c.y1) / 2;
                c.jumped = false;
            }

            if ((c.y0 < 0 && y > 0) || (c.y0 >= 1 && y < 0))
                c.sinceCrossing = 0;

            c.y2 = c.y1;
            c.y1 = c.y0;
            c.y0 = y;

            // The sample is scaled back from the integer range, mixed with the dry input and held
            // to plus or minus 4.
            store (ch, i, std::clamp (y / fullScale * wet + x * dry, -4.0, 4.0));
        }

        flip = ! flip;
    }
}

void GlitchShifter::processReplacing (float** in, float** out, int n)
{
    run (in, n, [&] (int ch, int i, double y) { out[ch][i] = dither.toFloat (ch, y); });
}

void GlitchShifter::processDoubleReplacing (double** in, double** out, int n)
{
    run (in, n, [&] (int ch, int i, double y)
    {
        // The dither words advance here too, so both paths stay at the same point in the dither
        // sequence.
        dither.advance (ch);
        out[ch][i] = y;
    });
}

} // namespace orvelworks::airwindows
