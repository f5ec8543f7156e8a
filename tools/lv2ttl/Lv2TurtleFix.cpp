/*
 * Rewrites the generated Turtle text one blank-line-separated block at a time. The maker's e-mail
 * becomes a mailto: address. Each parameter block has its scale-point values moved from 0..1 into
 * the parameter's range, and its integer bounds and default written as decimals. mend walks the
 * blocks and hands each parameter block to mendParameter, and the first problem stops everything
 * with one sentence in error.
 */
#include "tools/lv2ttl/Lv2TurtleFix.h"

#include <cmath>
#include <cstdio>
#include <regex>
#include <vector>

namespace
{
    std::string decimal (double value)
    {
        char text[64];
        // %.6g, then ".0" where needed: 3 becomes "3.0", 2/3 becomes "0.666667", and 1e20 stays
        // "1e+20".
        std::snprintf (text, sizeof (text), "%.6g", value);
        std::string result (text);
        if (result.find_first_of (".e") == std::string::npos)
            result += ".0";
        return result;
    }

    bool numberAfter (const std::string& block, const std::string& key, double& value)
    {
        std::smatch match;
        if (! std::regex_search (block, match, std::regex (key + "\\s+(-?[0-9.eE+-]+)")))
            return false;
        value = std::stod (match[1].str());
        return true;
    }

    // One parameter description: its scale points in its own units, its numbers as decimals.
    bool mendParameter (std::string& block, std::string& error)
    {
        double lowest = 0.0, highest = 0.0, fallback = 0.0;
        const auto name = block.substr (0, block.find_first_of (" \t\n"));
        if (! numberAfter (block, "lv2:minimum", lowest) || ! numberAfter (block, "lv2:maximum", highest)
            || ! numberAfter (block, "lv2:default", fallback))
        {
            error = "The parameter " + name + " has no range or default.";
            return false;
        }

        const std::regex valuePattern ("rdf:value\\s+(-?[0-9.eE+-]+)");
        std::vector<std::smatch> points;
        // The matches point into block, so block stays unchanged until the rebuilt text replaces
        // it after the loop.
        for (auto it = std::sregex_iterator (block.begin(), block.end(), valuePattern); it != std::sregex_iterator(); ++it)
            points.push_back (*it);

        std::string rebuilt;
        size_t copied = 0;
        const auto count = points.size();
        for (size_t i = 0; i < count; ++i)
        {
            // Normalised as generated, or already in the parameter's units when mended before.
            const auto value = std::stod (points[i][1].str());
            // With four points on a 0 to 3 range, step runs 0, 1/3, 2/3, 1 and plain runs 0, 1, 2,
            // 3.
            const auto step = static_cast<double> (i) / static_cast<double> (count - 1);
            const auto plain = lowest + (highest - lowest) * step;
            // A point already equal to its plain value is accepted too, so mending text twice
            // changes nothing; a single point is refused.
            if (count < 2 || (std::abs (value - step) > 1.0e-5 && std::abs (value - plain) > 1.0e-5))
            {
                error = "The scale points of " + name + " are not evenly spread over 0 to 1 as expected.";
                return false;
            }

            // Copies the text from the previous number up to this one, then writes the plain value
            // in place of the old digits.
            rebuilt += block.substr (copied, static_cast<size_t> (points[i].position (1)) - copied) + decimal (plain);
            copied = static_cast<size_t> (points[i].position (1) + points[i].length (1));
        }
        // The tail after the last number is kept; bare integer bounds and defaults then gain ".0",
        // so "lv2:minimum 0" becomes "0.0" while "10.5" or "1e3" is left, the lookahead stopping a
        // partial match.
        block = rebuilt + block.substr (copied);

        // Bounds and defaults as decimals.
        block = std::regex_replace (block, std::regex ("(lv2:(default|minimum|maximum)\\s+)(-?[0-9]+)(?![0-9.eE])"), "$1$3.0");

        if (fallback < lowest || fallback > highest)
        {
            error = "The default of " + name + " lies outside its range.";
            return false;
        }
        return true;
    }
} // namespace

bool Lv2TurtleFix::mend (const std::string& generated, std::string& mended, std::string& error)
{
    mended.clear();

    // The framework writes the maker's e-mail as it is given, between angle brackets: a relative
    // address, which a reader resolves against the data file itself. An e-mail is a mailto: address.
    if (generated.find ("foaf:mbox <>") != std::string::npos)
    {
        error = "The maker's e-mail is empty: set it in the build.";
        return false;
    }
    const auto withMailto = std::regex_replace (generated, std::regex ("foaf:mbox <([^:<>@\\s]+@[^:<>\\s]+)>"), "foaf:mbox <mailto:$1>");

    auto parameters = 0;
    size_t start = 0;
    while (start < withMailto.size())
    {
        auto end = withMailto.find ("\n\n", start);
        // Each block keeps its trailing blank line and the last runs to the end, so joining the
        // blocks gives back the whole text.
        end = end == std::string::npos ? withMailto.size() : end + 2;
        auto block = withMailto.substr (start, end - start);

        if (block.rfind ("plug:", 0) == 0 && block.find ("a lv2:Parameter") != std::string::npos)
        {
            if (! mendParameter (block, error))
                return false;
            ++parameters;
        }

        mended += block;
        start = end;
    }

    if (parameters == 0)
    {
        error = "The generated data describes no parameters.";
        return false;
    }
    return true;
}
