#pragma once

#include <juce_core/juce_core.h>

namespace orvelworks::update
{

/** Whether a download address is https on one of the hosts: no user information, no escapes or
    white space, no port but 443, the host compared exactly with the (lower-case) list. */
bool urlAllowed (const juce::String& url, const juce::StringArray& hosts);

/** The host of an address's authority, lower-cased (empty when there is none): what
    `urlAllowed` compares. */
juce::String hostOf (const juce::String& url);

} // namespace orvelworks::update
