#include "engine/BlockTargets.h"

#include <algorithm>
#include <cmath>

namespace wrtx
{

namespace
{
    float gainFromDb (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

    // The swell's share of the wet signal's energy per unit of its gain squared; the trim holds
    // the wet level where it is at HAUNT 50 %, where the swell's gain is 1.
    constexpr float swellEnergyShare = 0.095f;

    // The hall is trimmed by the square root of its length against this one, so that a long hall
    // does not grow louder only because it lasts longer.
    constexpr float referenceHallSeconds = 5.0f;
    constexpr float shortestTrimmedHall = 0.5f;

    // Banshee moves its formants by this factor per three semitones instead of with the pitch:
    // a brighter face than the pitch alone would give.
    constexpr float bansheeFormantPerThreeSemitones = 1.15f;
}

BlockTargets BlockTargets::from (const GhostSettings& settings) noexcept
{
    const auto t = std::clamp (settings.type, 0, voicing::numTypes - 1);
    const auto h = std::clamp (settings.haunt, 0.0f, 1.0f);
    const auto w = std::clamp (settings.whisper, 0.0f, 1.0f);
    const auto swell = 2.0f * h;

    BlockTargets targets;
    targets.type = static_cast<voicing::Type> (t);
    targets.inputGain = gainFromDb (settings.inputDb);
    targets.outputGain = gainFromDb (settings.outputDb);
    targets.engage = settings.bypass ? 0.0f : 1.0f;
    targets.swellGain = swell;
    targets.breathGain = w <= 0.5f ? 0.0f : 2.0f * (w - 0.5f);
    targets.ringMix = targets.type == voicing::Type::Restless ? restlessRing : 0.0f;
    targets.hallSeconds = voicing::hallSeconds (settings.space, t);
    targets.hallMix = voicing::hallWet (settings.space, t);
    targets.hallTrim = std::sqrt (referenceHallSeconds / std::max (shortestTrimmedHall, static_cast<float> (targets.hallSeconds)));
    targets.mix = std::clamp (settings.mix, 0.0f, 1.0f);
    targets.hauntTrim = std::sqrt ((1.0f + swellEnergyShare) / (1.0f + swellEnergyShare * swell * swell));
    targets.semitones = voicing::driftSemitones (settings.drift, t);
    targets.wobble = voicing::wobbleDepth (settings.drift);
    targets.voiceMoves = targets.semitones != 0.0f || targets.wobble != 0.0f;
    // Up to WHISPER 50 % the EQ alone thins the voice; above it the EQ goes on more gently while
    // the breath layer comes in.
    targets.eqAmount = w <= 0.5f ? 2.0f * w : w + 0.5f;

    const auto s = static_cast<double> (targets.semitones);
    targets.formantRatio = targets.type == voicing::Type::Banshee ? std::pow (static_cast<double> (bansheeFormantPerThreeSemitones), s / 3.0)
                                                                  : std::exp2 (s / 12.0);
    // In whole percent: a knob moving by less renders no new response.
    targets.swellSeconds = voicing::swellSeconds (static_cast<double> (std::nearbyint (100.0f * h)) / 100.0);
    return targets;
}

} // namespace wrtx
