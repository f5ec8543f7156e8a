#pragma once

#include "dsp/airwindows/Effect.h"
#include "dsp/airwindows/Random.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvelworks::airwindows
{

/** A port wrapped as an Effect with a random generator of its own, handed to the port when it is
    made: instances never share a sequence and a reset replays it. */
template <typename Port>
class Hosted final : public Effect
{
public:
    explicit Hosted (uint64_t seedValue) : seedWord (seedValue), random (seedValue)
    {
        port.emplace (random);
    }

    std::string name() const override
    {
        char text[64] = {};
        port->getEffectName (text);
        return text;
    }

    uint64_t seed() const override { return seedWord; }
    void setSampleRate (double rate) override { port->setSampleRate (static_cast<float> (rate)); }
    int numParameters() const override { return port->getNumParameters(); }
    float getParameter (int index) const override { return port->getParameter (index); }

    std::string parameterName (int index) const override
    {
        char text[16] = {};
        port->getParameterName (index, text);
        return text;
    }

    std::string parameterDisplay (int index) const override
    {
        char text[16] = {};
        port->getParameterDisplay (index, text);
        return text;
    }

    void setParameter (int index, float value) override { port->setParameter (index, value); }
    void process (float** in, float** out, int n) override { port->processReplacing (in, out, n); }
    void process (double** in, double** out, int n) override { port->processDoubleReplacing (in, out, n); }

    void reset() override
    {
        const auto rate = port->getSampleRate();
        std::vector<float> values;
        for (int i = 0; i < port->getNumParameters(); ++i)
            values.push_back (port->getParameter (i));

        port.reset();
        random = detail::Random (seedWord);
        port.emplace (random);

        port->setSampleRate (rate);
        for (int i = 0; i < static_cast<int> (values.size()); ++i)
            port->setParameter (i, values[static_cast<size_t> (i)]);
    }

    /** The port itself, for its own queries. */
    Port& object() noexcept { return *port; }

private:
    uint64_t seedWord;
    detail::Random random;
    mutable std::optional<Port> port;
};

/** The factory the registry keeps for a port. */
template <typename Port>
std::unique_ptr<Effect> makeHosted (uint64_t seed)
{
    return std::make_unique<Hosted<Port>> (seed);
}

} // namespace orvelworks::airwindows
