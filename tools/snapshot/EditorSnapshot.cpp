/*
 * Renders the plug-in's editor into an image without a display, so its states can be looked at
 * from the command line. parse() turns the options into a Request. render() builds a processor,
 * applies a factory preset and then the --set values, and sizes the editor by the scale. It can
 * play an audio file through the processor while polling the editor, then opens any requested
 * notices overlay or update card and paints. A menu or a tooltip is drawn on top by hand after the
 * editor has been painted, and any failure returns an empty Image with error set.
 */
#include "tools/snapshot/EditorSnapshot.h"

#include "editor/SparkEditor.h"
#include "tools/common/CommandLineSettings.h"
#include "update/UpdateCard.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
    // An empty name selects nothing and succeeds.
    bool applyPreset (WRTXProcessor& processor, const juce::String& preset, juce::String& error)
    {
        if (preset.isEmpty())
            return true;
        const auto selected = CommandLineSettings::selectFactoryPreset (processor, preset);
        error = selected.getErrorMessage();
        return selected.wasOk();
    }

    // Applies each ID=VALUE in the order the keys are stored and stops at the first one
    // CommandLineSettings rejects, so the values after it are never applied.
    bool applyValues (WRTXProcessor& processor, const juce::StringPairArray& values, juce::String& error)
    {
        for (const auto& id : values.getAllKeys())
            if (const auto applied = CommandLineSettings::apply (processor, id, values[id]); applied.failed())
            {
                error = applied.getErrorMessage();
                return false;
            }
        return true;
    }

    /** Runs the file through the processor up to `at` seconds (all of it when negative), the
        editor polling 30 times a second of the audio as it would while the host plays. */
    bool play (WRTXProcessor& processor, SparkEditor& editor, const juce::File& file, double at, juce::String& error)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
        {
            error = "\"" + file.getFullPathName() + "\" could not be read as audio.";
            return false;
        }
        constexpr int block = 512;
        // At most two channels: a mono file gives a mono processor, and a file with more channels
        // is read into two.
        const auto channels = std::min (static_cast<int> (reader->numChannels), 2);
        processor.setPlayConfigDetails (channels, channels, reader->sampleRate, block);
        processor.prepareToPlay (reader->sampleRate, block);
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        // A negative value plays the whole file. Otherwise playing stops near that time, rounded
        // up to whole blocks: 1.5 s at 48000 Hz is 72000 samples, which takes 141 blocks of 512
        // and ends at sample 72192.
        const auto end = at < 0.0 ? reader->lengthInSamples
                                   : std::min (reader->lengthInSamples, static_cast<juce::int64> (at * reader->sampleRate));
        constexpr double pollMs = 1000.0 / 30.0;
        auto nextPoll = 0.0;
        for (juce::int64 start = 0; start < end; start += block)
        {
            buffer.clear();
            // The buffer was cleared first, so a last block that runs past the end of the file
            // does not process stale samples; channels > 1 also reads the right channel into the
            // second buffer channel.
            reader->read (&buffer, 0, block, start, true, channels > 1);
            processor.processBlock (buffer, midi);
            // Milliseconds of audio at the end of this block, not wall-clock time, and at most one
            // poll per block. With 512 samples at 48000 Hz (about 10.7 ms a block) the polls fall
            // on blocks 1, 4, 7 and so on, roughly every third block.
            const auto nowMs = 1000.0 * static_cast<double> (start + block) / reader->sampleRate;
            if (nowMs >= nextPoll)
            {
                editor.pollAt (nowMs);
                nextPoll += pollMs;
            }
        }
        return true;
    }

    /** The named menu and the control it opens from; false with `error` set for an unknown name. */
    bool findMenu (SparkEditor& editor, const juce::String& which, juce::PopupMenu& menu, juce::Component*& anchor, juce::String& error)
    {
        if (which == "presets" || which == "full")
        {
            // "full" passes true to the same preset-menu builder and opens from the Menu control
            // instead of the Preset control.
            menu = editor.presetMenu().build (which == "full");
            anchor = which == "full" ? editor.control<juce::Component> ("Menu") : editor.control<juce::Component> ("Preset");
        }
        else if (which == "settings")
        {
            menu = editor.settingsMenu().build();
            anchor = editor.control<juce::Component> ("Settings");
        }
        else if (which.startsWith ("learn:"))
        {
            // Everything after the first colon, so "learn:a:b" gives the ID "a:b".
            const auto id = which.fromFirstOccurrenceOf (":", false, false);
            menu = editor.learnMenu().build (id);
            // The control whose right-click opens it: a knob by its name, or the LIVE key.
            for (const auto& place : editorlayout::knobs)
                if (id == place.id)
                    anchor = editor.control<juce::Component> (place.name());
            // The LIVE key is tried only when no knob matched the ID.
            if (anchor == nullptr && id == WRTXParameterIds::live)
                anchor = editor.control<juce::Component> ("Live");
            // An ID whose learn menu is empty is refused even when its control exists.
            if (menu.getNumItems() == 0 || anchor == nullptr)
            {
                error = "There is no control \"" + id + "\" with a learn menu.";
                return false;
            }
        }
        // Reached with a null anchor for a name that none of the branches took, or when the
        // presets or settings control is missing.
        if (anchor == nullptr)
        {
            error = "--menu wants presets, full, settings or learn:ID.";
            return false;
        }
        return true;
    }

    /** The menu as its window shows it below the control, drawn by the editor's look and feel item
        by item (a real menu window needs a display). */
    void drawMenu (juce::Graphics& g, SparkEditor& editor, const juce::PopupMenu& menu, juce::Component& anchor)
    {
        auto& look = editor.getLookAndFeel();
        const auto options = editor.menuOptions (anchor);
        const auto itemHeight = options.getStandardItemHeight();

        struct Row { const juce::PopupMenu::Item* item; int height; };
        std::vector<Row> rows;
        int width = 0, height = 0;
        // First pass: each item is measured by the look and feel; the menu is as wide as its
        // widest item and as tall as all items together.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, itemHeight, w, h, options);
            // Pointers to the menu's own items, which stay valid while the caller's menu is alive
            // during the drawing.
            rows.push_back ({ &item, h });
            width = std::max (width, w);
            height += h;
        }
        const auto border = look.getPopupMenuBorderSizeWithOptions (options);
        const auto from = editor.getLocalArea (&anchor, anchor.getLocalBounds());
        auto x = from.getX();
        // A menu that would run past the editor's right edge is shifted to end at the control's
        // right edge. With an editor 800 wide, a control from 700 to 760 and a menu 200 wide with
        // a border of 4: 700 + 208 > 800, so x = 760 − 208 = 552.
        if (x + width + 2 * border > editor.getWidth())
            x = from.getRight() - width - 2 * border;

        // The saved state restores origin and clip when this function returns, so the tooltip
        // drawn afterwards is placed in editor coordinates again.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin ({ x, from.getBottom() });
        g.reduceClipRegion (0, 0, width + 2 * border, height + 2 * border);
        look.drawPopupMenuBackgroundWithOptions (g, width + 2 * border, height + 2 * border, options);
        auto y = border;
        for (const auto& row : rows)
        {
            const juce::Rectangle<int> area (border, y, width, row.height);
            // Section headers get their own drawing; every other item, separators included, is
            // drawn as not highlighted.
            if (row.item->isSectionHeader)
                look.drawPopupMenuSectionHeaderWithOptions (g, area, row.item->text, options);
            else
                look.drawPopupMenuItemWithOptions (g, area, false, *row.item, options);
            y += row.height;
        }
    }
}

namespace
{
    using orvelworks::update::CardState;

    // The --card names and the states they stand for; parse() checks names against this table, and
    // render() looks the state up in it.
    const std::pair<const char*, CardState> cardSteps[] = {
        { "checking", CardState::Checking }, { "current", CardState::Current }, { "offer", CardState::Offer },
        { "downloading", CardState::Downloading }, { "verifying", CardState::Verifying }, { "ready", CardState::ReadyToInstall },
        { "open", CardState::InstallerOpen }, { "notice", CardState::Notice },
    };

    /** An example release at a step of the update card, for looking at the card. */
    orvelworks::update::CardFacts exampleFacts (CardState state)
    {
        orvelworks::update::CardFacts facts;
        facts.state = state;
        facts.currentVersion = "1.0.0";
        facts.releaseName = "Palewick Wraithtone Effect";
        facts.releaseVersion = "1.1.0";
        facts.releaseNotes = juce::String::fromUTF8 ("\xe2\x80\xa2 The swell rises more smoothly into short phrases.\n"
                                                     "\xe2\x80\xa2 LIVE mode costs less CPU.\n"
                                                     "\xe2\x80\xa2 No click when the type changes during playback.");
        facts.installerPath = "/tmp/Orvelworks Updates/Wraithtone Effect-5f3a91c2d07e4b18/Wraithtone Effect-1.1.0.tar.gz";
        facts.size = 38400000;
        facts.received = 16100000;
        // 16.1 MB of 38.4 MB gives a progress of about 0.42 for the downloading step.
        facts.progress = static_cast<double> (facts.received) / static_cast<double> (facts.size);
        facts.messageTitle = "Couldn't check for updates";
        facts.messageBody = "No answer from the update server (the update server answered 404). Check your internet connection and try again, "
                            "or get the latest version from the download page.";
        return facts;
    }

    /** The tooltip of the named control as the tooltip window shows it, the mouse resting on the
        control's centre. */
    bool drawTooltip (juce::Graphics& g, SparkEditor& editor, const juce::String& name, juce::String& error)
    {
        juce::Component* control = nullptr;
        // Walks every descendant recursively; a later match in walk order replaces an earlier one,
        // so the last TooltipClient with that name (case ignored) wins.
        std::function<void (juce::Component&)> find = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getName().equalsIgnoreCase (name) && dynamic_cast<juce::TooltipClient*> (child) != nullptr)
                    control = child;
                find (*child);
            }
        };
        find (editor);
        auto* client = dynamic_cast<juce::TooltipClient*> (control);
        // A control whose tooltip is empty is refused just like a control that is missing.
        if (client == nullptr || client->getTooltip().isEmpty())
        {
            error = "There is no control named \"" + name + "\" with a tooltip.";
            return false;
        }
        const auto text = client->getTooltip();
        auto& look = editor.getLookAndFeel();
        // The control's centre in editor coordinates stands in for the resting mouse, and the look
        // and feel places the tooltip around it within the editor's bounds.
        const auto mouse = editor.getLocalPoint (control, control->getLocalBounds().getCentre());
        const auto bounds = look.getTooltipBounds (text, mouse, editor.getLocalBounds());
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (bounds.getPosition());
        g.reduceClipRegion (0, 0, bounds.getWidth(), bounds.getHeight());
        look.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
        return true;
    }
}

// Reads the options from left to right into request, which may already hold values. A repeated
// option overwrites its earlier value, except --set, which adds or replaces one ID each time.
bool EditorSnapshot::parse (const juce::StringArray& arguments, Request& request, juce::String& error)
{
    const auto refuse = [&error] (const char* why)
    {
        error = why;
        return false;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Consumes the following argument by advancing i; at the end of the list it gives an empty
        // string, which each option then checks.
        const auto next = [&] () -> juce::String { return i + 1 < arguments.size() ? arguments[++i] : juce::String(); };
        if (argument == "--scale")
        {
            const auto text = next();
            request.scale = text.getFloatValue();
            // Only digits and dots pass, so "-1" or "2x" fail before the range 0.25 to 4 is
            // checked; an empty text reads as 0 and fails the range.
            if (! text.containsOnly ("0123456789.") || request.scale < 0.25f || request.scale > 4.0f)
                return refuse ("--scale wants a number from 0.25 to 4.");
        }
        else if (argument == "--preset")
        {
            if ((request.preset = next()).isEmpty())
                return refuse ("--preset wants a name or a number.");
        }
        else if (argument == "--set")
        {
            const auto setting = CommandLineSettings::splitSetting (next());
            if (! setting.has_value())
                return refuse ("--set wants ID=VALUE.");
            request.values.set (setting->first, setting->second);
        }
        else if (argument == "--tooltip")
        {
            if ((request.tooltip = next()).isEmpty())
                return refuse ("--tooltip wants a control's name.");
        }
        else if (argument == "--at")
        {
            const auto text = next();
            request.at = text.getDoubleValue();
            // Zero is allowed: at 0 s the end is sample 0, so no block is processed and the editor
            // is never polled.
            if (text.isEmpty() || ! text.containsOnly ("0123456789.") || request.at < 0.0)
                return refuse ("--at wants a time in seconds.");
        }
        else if (argument == "--menu")
        {
            if ((request.menu = next()).isEmpty())
                return refuse ("--menu wants presets, full, settings or learn:ID.");
        }
        else if (argument == "--notices")
            request.notices = true;
        else if (argument == "--card")
        {
            request.card = next();
            auto known = false;
            // Compares the name with every step, so any name in the table passes.
            for (const auto& step : cardSteps)
                known = known || request.card == step.first;
            if (! known)
                return refuse ("--card wants checking, current, offer, downloading, verifying, ready, open or notice.");
        }
        else if (argument == "--audio")
        {
            const auto path = next();
            if (path.isEmpty())
                return refuse ("--audio wants a file.");
            request.audio = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else
        {
            error = "Unknown option " + argument + ".";
            return false;
        }
    }
    return true;
}

juce::Image EditorSnapshot::render (const Request& request, juce::String& error)
{
    WRTXProcessor processor;
    // The preset comes first and the --set values after it, so single values override the preset.
    if (! applyPreset (processor, request.preset, error) || ! applyValues (processor, request.values, error))
        return {};

    SparkEditor editor (processor);
    // The size is the editor's design size times the scale, rounded to whole pixels; a design
    // width of 700 at scale 1.5 would give 1050.
    const auto width = juce::roundToInt (SparkEditor::designWidth * request.scale);
    const auto height = juce::roundToInt (SparkEditor::designHeight * request.scale);
    editor.setSize (width, height);
    if (request.audio != juce::File())
    {
        if (! play (processor, editor, request.audio, request.at, error))
            return {};
    }
    else
        editor.pollAt (juce::Time::getMillisecondCounterHiRes());  // one poll, as the editor makes right after it opens

    juce::PopupMenu menu;
    juce::Component* anchor = nullptr;
    // The menu is looked up after any audio has been played.
    if (request.menu.isNotEmpty() && ! findMenu (editor, request.menu, menu, anchor, error))
        return {};
    if (request.notices)
        editor.noticesOverlay().open();
    std::unique_ptr<orvelworks::update::UpdateCard> card;
    // At most one name matches, because the names in the table differ. The card becomes a child
    // covering the whole editor, so the single paint below draws it too.
    for (const auto& step : cardSteps)
        if (request.card == step.first)
        {
            card = std::make_unique<orvelworks::update::UpdateCard>();
            editor.addAndMakeVisible (*card);
            card->setBounds (editor.getLocalBounds());
            card->configure (exampleFacts (step.second));
        }

    // RGB without alpha, cleared before painting.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    // Paints the editor and all its children, card included, before the menu and the tooltip are
    // laid over them.
    editor.paintEntireComponent (g, true);
    if (anchor != nullptr)
        drawMenu (g, editor, menu, *anchor);
    // A tooltip that cannot be found throws away the picture already painted and returns an empty
    // image.
    if (request.tooltip.isNotEmpty() && ! drawTooltip (g, editor, request.tooltip, error))
        return {};
    return image;
}
