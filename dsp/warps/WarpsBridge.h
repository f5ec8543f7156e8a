#pragma once

#include "dsp/AtRate.h"
#include "dsp/warps/WarpsHost.h"

#include <array>
#include <vector>

namespace wrtx
{

/** The Warps modulator in the engine's float stream: at 96 kHz (behind the fixed-rate runner when
    the host is elsewhere) samples are gathered into blocks of 60, run through one host per
    channel and returned one for one through a ring with a fixed 60-sample delay. */
class WarpsBridge
{
public:
    /** extraLatency: the modulator's own delay at 96 kHz. Allocates. */
    void prepare (double sampleRate, int maxBlock, int channels, int extraLatency, bool carrierFromRight);

    /** Back to the state prepare leaves: hosts, runner, ring, block and positions. */
    void reset() noexcept;

    /** n samples at 96 kHz, in place. */
    void run96 (float* left, float* right, int n) noexcept;

    /** n samples at the host rate, in place. A mono bridge that does not take its carrier from the
        right neither reads nor writes right, which may then be null. */
    void process (float* left, float* right, int n) noexcept;

    /** The delay in host samples. */
    int latency() const noexcept { return atRate.latency; }

    /** The modulator settings of one channel's host; kept across reset. */
    void setParams (int channel, const WarpsHost::Params& params) noexcept { hosts[static_cast<size_t> (channel)].setParams (params); }

    orveldsp::AtRate atRate;

    static constexpr int blockSize = WarpsHost::blockSize;

private:
    std::array<WarpsHost, 2> hosts;
    std::array<std::array<float, blockSize>, 2> frameIn {};
    std::array<float, blockSize> scratch {};
    std::array<std::vector<float>, 2> outRing;
    int channels = 2;
    int ringSize = 0;
    int framePos = 0;
    int readPos = 0;
    int available = 0;
    bool carrierFromRight = false;
};

} // namespace wrtx
