/*
 * Builds the Turtle text of the plug-in's LV2 bundle as strings: `manifest` names each plug-in
 * layout, the UI and every factory preset and points hosts to dsp.ttl, ui.ttl and presets.ttl, and
 * `plugins`, `ui` and `presets` write the full descriptions. Every document starts with the same
 * prefix block, so the short names used by the writers below resolve in each of them. `plugins`
 * writes the two state properties, then every layout's port groups, then every layout's plug-in
 * with its ports. The group addresses, port symbols and preset numbers written in one function are
 * repeated in others, so they have to stay in step.
 */
#include "formats/lv2/BundleData.h"

#include "formats/lv2/BundleUris.h"
#include "formats/lv2/PortLayout.h"
#include "presets/Presets.h"
#include "product/Product.h"

#include <charconv>
#include <sstream>

namespace wrtx::lv2
{

namespace
{
    // Every public function writes this first; the writers below use its short names (lv2:, pg:,
    // pset: and so on) without declaring them again. It ends with a blank line so the first
    // statement stands apart.
    const char* const prefixes =
        "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
        "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
        "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
        "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
        "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
        "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
        "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
        "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
        "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
        "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
        "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
        "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

    // Wraps an address in angle brackets as it stands; nothing inside it is escaped.
    std::string iri (const std::string& uri) { return "<" + uri + ">"; }

    // A Turtle string: its quotes and backslashes escaped.
    std::string literal (const std::string& text)
    {
        // Escapes only quotes and backslashes: the text He said "hi" becomes "He said \"hi\"",
        // quotes included.
        std::string quoted = "\"";
        for (const auto c : text)
        {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return quoted + "\"";
    }

    // The shortest decimal that reads back as the same float, always with a point: LV2 types its
    // bounds and defaults as floats, and "3" would be an integer.
    std::string decimal (float value)
    {
        // std::to_chars with no format gives the shortest text that reads back as the same float;
        // 32 characters hold any float. For example 3.0f gives "3", which becomes "3.0", 0.25f
        // stays "0.25" and 1e+10f keeps its exponent untouched.
        char text[32];
        const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
        std::string result (text, end);
        if (result.find_first_of (".e") == std::string::npos)
            result += ".0";
        return result;
    }

    // A file name within the bundle as a relative address.
    std::string relativeAddress (const std::string& name)
    {
        // Percent-encodes every byte outside the unreserved set of letters, digits and - . _ ~, so
        // a binary named "my lib.so" is written as my%20lib.so.
        std::string escaped;
        for (const auto c : name)
        {
            const auto unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
            if (unreserved)
            {
                escaped += c;
                continue;
            }
            const char* digits = "0123456789ABCDEF";
            // Going through unsigned char keeps bytes of 0x80 and above positive, so each byte of
            // a multi-byte character gets its own %XX.
            const auto byte = static_cast<unsigned char> (c);
            escaped += '%';
            // The high four bits give the first hex digit, the low four the second, in capitals.
            escaped += digits[byte >> 4];
            escaped += digits[byte & 15];
        }
        return escaped;
    }

    std::string groupOf (const PortLayout& layout, bool input)
    {
        // The same address names the group in writeGroups, the plug-in's main input and output,
        // and each audio port's pg:group, so all of them resolve to one group. Example: a mono
        // input gives the product's address followed by ":mono_in".
        return iri (std::string (WRTXProduct::lv2Uri) + ":" + (layout.channels == 1 ? "mono_" : "stereo_") + (input ? "in" : "out"));
    }

    std::string nameOf (const PortLayout& layout)
    {
        // Only the mono layout carries a suffix, so the stereo plug-in keeps the plain product
        // name.
        return std::string (WRTXProduct::name) + (layout.channels == 1 ? " Mono" : "");
    }

    void writeAudioPorts (std::ostream& out, const PortLayout& layout)
    {
        // Indexed by channel, and only read when there are two channels; a mono port is designated
        // pg:center instead.
        static const char* const stereoSides[] { "pg:left", "pg:right" };
        // Inputs come first, then outputs. Each port ends with "] , " because the port list goes
        // on; only writeHostPorts closes it.
        for (const auto input : { true, false })
            for (int ch = 0; ch < layout.channels; ++ch)
            {
                // Symbols count from 1 (audio_in_1, audio_in_2), while the port index comes from
                // the layout.
                const auto number = std::to_string (ch + 1);
                const auto side = layout.channels == 1 ? std::string() : std::string (ch == 0 ? " L" : " R");
                out << "\t[\n"
                    << "\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
                    << "\t\tlv2:index " << (input ? layout.audioIn (ch) : layout.audioOut (ch)) << " ;\n"
                    << "\t\tlv2:symbol \"audio_" << (input ? "in_" : "out_") << number << "\" ;\n"
                    << "\t\tlv2:name \"" << (input ? "In" : "Out") << side << "\" ;\n"
                    << "\t\tpg:group " << groupOf (layout, input) << " ;\n"
                    << "\t\tlv2:designation " << (layout.channels == 1 ? "pg:center" : stereoSides[ch]) << " ;\n"
                    << "\t] , ";
            }
    }

    void writeControlPort (std::ostream& out, const PortLayout& layout, int control)
    {
        // The port's symbol is the parameter's id, which is the same id the presets write, so a
        // preset value reaches this port.
        const auto& parameter = parameters::table[static_cast<size_t> (PortLayout::parameterOfControl (control))];
        out << "\t[\n"
            << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << layout.control (control) << " ;\n"
            << "\t\tlv2:symbol " << literal (parameter.id) << " ;\n"
            << "\t\tlv2:name " << literal (parameter.name) << " ;\n"
            << "\t\tlv2:default " << decimal (parameter.defaultValue) << " ;\n"
            << "\t\tlv2:minimum " << decimal (parameter.minimum) << " ;\n"
            << "\t\tlv2:maximum " << decimal (parameter.maximum) << " ;\n";

        // Bounds and the default are written for every control; the text kind only adds a unit or
        // port properties.
        switch (parameter.text)
        {
            case parameters::TextKind::percent:
                // A plain fraction of the knob's travel, 0 to 1 (the editor shows it as a percentage):
                // no unit, which hosts would print beside every value ("coef").
                break;
            case parameters::TextKind::decibels:
                out << "\t\tunits:unit units:db ;\n";
                break;
            case parameters::TextKind::toggle:
                out << "\t\tlv2:portProperty lv2:integer , lv2:toggled ;\n";
                break;
            case parameters::TextKind::choice:
                // Every choice parameter gets one scale point per type name. Its value is the
                // position as a float ("0.0", "1.0", ...) and its label is that choice's name.
                out << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n\t\tlv2:scalePoint ";
                for (size_t t = 0; t < parameters::typeNames.size(); ++t)
                    out << (t > 0 ? " , " : "") << "[ rdfs:label " << literal (parameters::choiceName (static_cast<int> (t)))
                        << " ; rdf:value " << decimal (static_cast<float> (t)) << " ]";
                out << " ;\n";
                break;
        }
        out << "\t] , ";
    }

    void writeHostPorts (std::ostream& out, const PortLayout& layout)
    {
        // Four ports that serve the host rather than a parameter: the enable switch (on by
        // default), the free-wheeling flag, the latency the plug-in reports in frames, and a MIDI
        // input taking an atom sequence. All of them may be left unconnected. The closing " ."
        // ends the whole plug-in statement, so this has to be the last writer called.
        out << "\t[\n"
            << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << layout.enabled() << " ;\n"
            << "\t\tlv2:symbol \"enabled\" ;\n"
            << "\t\tlv2:name \"Enabled\" ;\n"
            << "\t\tlv2:designation lv2:enabled ;\n"
            << "\t\tlv2:default 1.0 ;\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n"
            << "\t\tlv2:portProperty lv2:integer , lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
            << "\t] , [\n"
            << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << layout.freeWheeling() << " ;\n"
            << "\t\tlv2:symbol \"freeWheeling\" ;\n"
            << "\t\tlv2:name \"Free Wheeling\" ;\n"
            << "\t\tlv2:designation lv2:freeWheeling ;\n"
            << "\t\tlv2:default 0.0 ;\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;\n"
            << "\t\tlv2:portProperty lv2:integer , lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n"
            << "\t] , [\n"
            << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << layout.latency() << " ;\n"
            << "\t\tlv2:symbol \"latency\" ;\n"
            << "\t\tlv2:name \"Latency\" ;\n"
            << "\t\tlv2:designation lv2:latency ;\n"
            << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
            << "\t\tunits:unit units:frame ;\n"
            << "\t] , [\n"
            << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
            << "\t\tlv2:index " << layout.midiIn() << " ;\n"
            << "\t\tlv2:symbol \"midi_in\" ;\n"
            << "\t\tlv2:name \"MIDI In\" ;\n"
            << "\t\tatom:bufferType atom:Sequence ;\n"
            << "\t\tatom:supports midi:MidiEvent ;\n"
            << "\t\tlv2:portProperty lv2:connectionOptional ;\n"
            << "\t] .\n\n";
    }

    void writePlugin (std::ostream& out, const PortLayout& layout)
    {
        const auto version = std::string (WRTXProduct::version);
        // The minor version is the text between the first and the last dot, the micro version the
        // text after the last dot: "1.4.2" gives 4 and 2.
        const auto minor = version.substr (version.find ('.') + 1, version.rfind ('.') - version.find ('.') - 1);
        const auto micro = version.substr (version.rfind ('.') + 1);

        // One plug-in per layout, its address chosen by channel count. The description gets a note
        // of the channel layout, so the mono and stereo entries can be told apart.
        out << iri (BundleUris::plugin (layout.channels)) << "\n"
            << "\ta lv2:Plugin , lv2:ReverbPlugin , doap:Project ;\n"
            << "\tdoap:name " << literal (nameOf (layout)) << " ;\n"
            << "\trdfs:comment " << literal (std::string (WRTXProduct::description) + (layout.channels == 1 ? " (mono in, mono out)" : " (stereo in, stereo out)")) << " ;\n"
            << "\tdoap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
            << "\tdoap:maintainer [\n"
            << "\t\ta foaf:Person ;\n"
            << "\t\tfoaf:name " << literal (WRTXProduct::company) << " ;\n"
            << "\t\tfoaf:homepage " << iri (WRTXProduct::website) << " ;\n"
            << "\t\tfoaf:mbox " << iri (std::string ("mailto:") + WRTXProduct::email) << " ;\n"
            << "\t] ;\n"
            << "\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision " << literal (version) << " ;\n\t] ;\n"
            << "\tlv2:minorVersion " << minor << " ;\n"
            << "\tlv2:microVersion " << micro << " ;\n"
            << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
            << "\tlv2:extensionData state:interface ;\n"
            << "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
            << "\tui:ui " << iri (BundleUris::ui()) << " ;\n"
            << "\tpg:mainInput " << groupOf (layout, true) << " ;\n"
            << "\tpg:mainOutput " << groupOf (layout, false) << " ;\n"
            << "\tlv2:port\n";
        // Ports are written in this order: audio, then every control in control order, then the
        // host ports that close the list.
        writeAudioPorts (out, layout);
        for (int control = 0; control < PortLayout::controlCount; ++control)
            writeControlPort (out, layout, control);
        writeHostPorts (out, layout);
    }

    void writeGroups (std::ostream& out, const PortLayout& layout)
    {
        // The output group names the input group as its source, which marks the two as one signal
        // path.
        const auto kind = layout.channels == 1 ? "pg:MonoGroup" : "pg:StereoGroup";
        const auto symbol = std::string (layout.channels == 1 ? "mono_" : "stereo_");
        out << groupOf (layout, true) << "\n\ta pg:InputGroup , " << kind << " ;\n\tlv2:symbol \"" << symbol << "in\" ;\n\tlv2:name \"Input\" .\n\n"
            << groupOf (layout, false) << "\n\ta pg:OutputGroup , " << kind << " ;\n\tlv2:symbol \"" << symbol << "out\" ;\n\tlv2:name \"Output\" ;\n"
            << "\tpg:source " << groupOf (layout, true) << " .\n\n";
    }
} // namespace

// The binary's file name is percent-encoded so that any character can stand in a relative address.
// The same binary serves every plug-in layout and the UI.
std::string BundleData::manifest (const std::string& binary)
{
    std::ostringstream out;
    out << prefixes;
    for (const auto& layout : layouts)
        out << iri (BundleUris::plugin (layout.channels)) << "\n\ta lv2:Plugin ;\n\tlv2:binary <" << relativeAddress (binary)
            << "> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";

    out << iri (BundleUris::ui()) << "\n\ta ui:X11UI ;\n\tlv2:binary <" << relativeAddress (binary) << "> ;\n\trdfs:seeAlso <ui.ttl> .\n\n";

    // Preset addresses are numbered from 0 in the order of WRTXPresets::all(), the same order
    // presets() uses. Each preset is offered to both the stereo and the mono plug-in.
    const auto count = static_cast<int> (WRTXPresets::all().size());
    for (int program = 0; program < count; ++program)
        out << iri (BundleUris::preset (program)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << iri (BundleUris::plugin (2)) << " , "
            << iri (BundleUris::plugin (1)) << " ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
    return out.str();
}

std::string BundleData::plugins()
{
    std::ostringstream out;
    // Declares the two state keys: the saved session as a string, and a factory preset's number as
    // an integer.
    out << prefixes
        << iri (BundleUris::stateKey()) << "\n\ta rdf:Property ;\n\trdfs:label \"Saved state\" ;\n"
        << "\trdfs:comment \"Everything the plug-in keeps in a session: the values, the A/B slots, the MIDI mappings.\" ;\n"
        << "\trdfs:range atom:String .\n\n"
        << iri (BundleUris::programKey()) << "\n\ta rdf:Property ;\n\trdfs:label \"Factory preset\" ;\n"
        << "\trdfs:comment \"The number of a factory preset, from 0, applied when restored.\" ;\n"
        << "\trdfs:range atom:Int .\n\n";
    // All layouts' groups are written before any plug-in, so every group the plug-ins refer to is
    // already described.
    for (const auto& layout : layouts)
        writeGroups (out, layout);
    for (const auto& layout : layouts)
        writePlugin (out, layout);
    return out.str();
}

std::string BundleData::ui()
{
    std::ostringstream out;
    // The UI needs direct access to the plug-in instance as a required feature; resizing, touch
    // and the scale-factor option are optional.
    out << prefixes << iri (BundleUris::ui()) << "\n"
        << "\ta ui:X11UI ;\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch , urid:map , opts:options ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize , opts:interface ;\n"
        << "\topts:supportedOption ui:scaleFactor .\n";
    return out.str();
}

std::string BundleData::presets()
{
    std::ostringstream out;
    out << prefixes;
    const auto& all = WRTXPresets::all();
    for (size_t program = 0; program < all.size(); ++program)
    {
        out << iri (BundleUris::preset (static_cast<int> (program))) << "\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo " << iri (BundleUris::plugin (2)) << " , " << iri (BundleUris::plugin (1)) << " ;\n"
            << "\trdfs:label " << literal (all[program].name) << " ;\n"
            << "\tlv2:port ";
        auto first = true;
        // Each value is written as a symbol–value pair, with a comma before every pair but the
        // first.
        for (const auto& [id, plain] : WRTXPresets::valuesOf (all[program]))
        {
            out << (first ? "" : " , ") << "[\n\t\tlv2:symbol " << literal (id) << " ;\n\t\tpset:value " << decimal (plain) << " ;\n\t]";
            first = false;
        }
        // The preset also carries its program number under the program key, the same index as in
        // its address. The text of that key says the number is applied when the preset is
        // restored.
        out << " ;\n\tstate:state [\n\t\t" << iri (BundleUris::programKey()) << " \"" << program << "\"^^xsd:int ;\n\t] .\n\n";
    }
    return out.str();
}

} // namespace wrtx::lv2
