/*
 * Hands out one shared Inks, built on the first call.
 */
#include "kit/Inks.h"

namespace sparkkit
{

const Inks& inks()
{
    static const Inks colours;
    return colours;
}

} // namespace sparkkit
