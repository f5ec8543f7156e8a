#pragma once

#include <string>

/** Mends what the framework's generated LV2 data gets wrong for our parameters, and checks that
    the result is what a host needs: every bound, default and scale-point value a decimal literal
    (the data types them as floats, and "3" is an integer in Turtle), and the scale points of a
    discrete parameter given in its own units (the framework writes them normalised to 0..1, so
    the Type parameter, which runs 0..3, offered 0, 0.33, 0.67 and 1); and the maker's e-mail
    as a mailto: address (the framework writes the bare e-mail, which reads as a relative address). */
struct Lv2TurtleFix
{
    /** The mended text of dsp.ttl; on failure returns false and says why in one sentence. */
    static bool mend (const std::string& generated, std::string& mended, std::string& error);
};
