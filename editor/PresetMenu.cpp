/*
 * Builds the preset popup menu and carries out whatever is picked from it. build lists the factory
 * presets, uncategorised ones at the top and then one submenu per category in the order categories
 * first appear in the table; it then rescans the user preset folder into userPresets and, when
 * full, adds the action items. choose maps an id back using the userPresets of the last build.
 * step walks the factory presets in menu order. Save and load go through an asynchronous chooser
 * guarded by a weak reference, and each path that can alter the header ends in changed.
 */
#include "editor/PresetMenu.h"

#include "editor/MenuText.h"
#include "editor/UserPresetList.h"
#include "platform/SystemOpener.h"
#include "presets/PresetFile.h"
#include "presets/Presets.h"

PresetMenu::PresetMenu (WRTXProcessor& p, UserMessages& m, juce::Component& o, std::function<void()> update, std::function<void()> onChange)
    : processor (p), messages (m), owner (o), checkForUpdates (std::move (update)), changed (std::move (onChange))
{
}

PresetMenu::~PresetMenu()
{
    // Clears the weak reference first, so a chooser callback arriving after destruction finds null
    // and runs nothing that captured this.
    masterReference.clear();
}

juce::PopupMenu PresetMenu::build (bool full)
{
    juce::PopupMenu menu;

    // An empty user preset name means a factory program is active, and only then is a factory item
    // ticked.
    const auto user = processor.getUserPresetName();
    const auto current = processor.getCurrentProgram();
    const auto& table = WRTXPresets::all();

    juce::StringArray categories;
    std::vector<juce::PopupMenu> submenus;
    for (size_t j = 0; j < table.size(); ++j)
    {
        const auto index = static_cast<int> (j);
        const auto ticked = user.isEmpty() && index == current;
        const auto category = WRTXPresets::categoryOf (table[j]);
        // A preset without a category goes straight into the top level, ahead of the separator and
        // the category submenus.
        if (category.isEmpty())
        {
            menu.addItem (index + 1, table[j].name, true, ticked);
            continue;
        }
        // categories and submenus grow together, so a category's index in categories is also its
        // submenu's index.
        if (! categories.contains (category))
        {
            categories.add (category);
            submenus.emplace_back();
        }
        // Only the text after the first " / " is shown, so a name such as "Keys / Soft" appears as
        // "Soft" inside the Keys submenu.
        submenus[static_cast<size_t> (categories.indexOf (category))].addItem (
            index + 1, juce::String (table[j].name).fromFirstOccurrenceOf (" / ", false, false), true, ticked);
    }

    menu.addSeparator();
    for (size_t c = 0; c < submenus.size(); ++c)
        menu.addSubMenu (categories[static_cast<int> (c)], submenus[c]);

    // The folder is rescanned on every build, and choose looks files up by their position in this
    // list.
    userPresets = UserPresetList::scan (WRTXPresetFile::defaultFolder());
    juce::PopupMenu userMenu;
    // The bound stops ids at lastUserPreset: at most 10001 files are listed, so a user id can
    // never collide with resetItem.
    for (int k = 0; k < userPresets.size() && userPresetBase + k <= lastUserPreset; ++k)
    {
        const auto name = userPresets[k].getFileNameWithoutExtension();
        userMenu.addItem (userPresetBase + k, name, true, name == user);
    }
    // The -1 line is disabled, and choose would ignore it anyway because it returns on any id
    // below 1.
    if (userPresets.isEmpty())
        userMenu.addItem (-1, "No saved presets yet", false);
    menu.addSeparator();
    menu.addSubMenu ("User", userMenu);

    if (full)
    {
        menu.addSeparator();
        menu.addItem (resetItem, "Reset to default");
        menu.addItem (saveItem, menutext::withEllipsis ("Save preset"));
        menu.addItem (loadItem, menutext::withEllipsis ("Load preset"));
        menu.addItem (folderItem, "Open presets folder");
        menu.addSeparator();
        menu.addItem (updateItem, menutext::withEllipsis ("Check for updates"));
    }
    return menu;
}

void PresetMenu::choose (int id)
{
    // An id of 0 is the menu dismissed without a choice; nothing runs, not even changed.
    if (id < 1)
        return;

    // Factory ids are table index + 1, so id 1 selects program 0.
    if (id < userPresetBase)
        processor.setCurrentProgram (id - 1);
    else if (id <= lastUserPreset)
    {
        // k is checked against the list, since an id in the user range may be past the files
        // actually listed.
        if (const auto k = id - userPresetBase; k < userPresets.size())
            load (userPresets[k]);
    }
    else if (id == resetItem)
        processor.resetToDefaults();
    else if (id == saveItem)
        launchSaveChooser();
    else if (id == loadItem)
        launchLoadChooser();
    else if (id == folderItem)
        messages.sayIfFailed (SystemOpener::openFolder (WRTXPresetFile::ensureDefaultFolder()), "The presets folder could not be opened");
    else if (id == updateItem && checkForUpdates)
        checkForUpdates();
    // Runs for every id of 1 or more, even one that matched no branch.
    changed();
}

void PresetMenu::step (int delta)
{
    const auto& order = WRTXPresets::menuOrder();
    const auto n = static_cast<int> (order.size());
    if (n == 0)
        return;

    int target = 0;
    // A user preset has no place in the factory order, so -1 jumps to the last entry and +1 to the
    // first.
    if (processor.getUserPresetName().isNotEmpty())
        target = delta < 0 ? order.back() : order.front();
    else
    {
        const auto found = std::find (order.begin(), order.end(), processor.getCurrentProgram());
        // A current program missing from the order counts as position 0.
        const auto position = found == order.end() ? 0 : static_cast<int> (found - order.begin());
        // The double modulo keeps the index non-negative: with n = 5, position 0 and delta -1 give
        // ((-1 % 5) + 5) % 5 = 4, the last entry.
        target = order[static_cast<size_t> (((position + delta) % n + n) % n)];
    }
    processor.setCurrentProgram (target);
    changed();
}

void PresetMenu::launchChooser (const juce::String& title, int flags, const juce::File& start, std::function<void (const juce::File&)> onChosen)
{
    // Replacing the chooser closes the one still open.
    chooser = std::make_unique<juce::FileChooser> (title, start, WRTXPresetFile::chooserPattern(), true, false, &owner);
    // The chooser is held in a member so it outlives this call; the callback captures only a weak
    // reference to the menu.
    chooser->launchAsync (flags, [weak = juce::WeakReference<PresetMenu> (this), onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
    {
        const auto result = finished.getResult();
        // An empty File is a cancelled chooser; a null weak reference means the menu is gone, and
        // then onChosen, which captures this, must not run.
        if (weak.get() != nullptr && result != juce::File() && onChosen)
            onChosen (result);
    });
}

void PresetMenu::launchSaveChooser()
{
    const auto user = processor.getUserPresetName();
    // The suggested name is the user preset's name, or else the current factory program's name.
    const auto name = user.isNotEmpty() ? user : processor.getProgramName (processor.getCurrentProgram());
    const auto start = WRTXPresetFile::ensureDefaultFolder().getChildFile (WRTXPresetFile::suggestedFileName (name) + WRTXPresetFile::extension);
    launchChooser ("Save preset",
                   juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                   start, [this] (const juce::File& file) { save (file); });
}

void PresetMenu::launchLoadChooser()
{
    launchChooser ("Load preset", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                   WRTXPresetFile::ensureDefaultFolder(), [this] (const juce::File& file) { load (file); });
}

bool PresetMenu::save (const juce::File& file)
{
    // changed runs whether or not the write succeeds; a failure also shows the outcome's message.
    const auto outcome = WRTXPresetFile::save (processor, file);
    if (! outcome.ok)
        messages.show ("The preset was not saved", outcome.message);
    changed();
    return outcome.ok;
}

bool PresetMenu::load (const juce::File& file)
{
    // As with save, changed runs after a failed load too.
    const auto outcome = WRTXPresetFile::load (processor, file);
    if (! outcome.ok)
        messages.show ("The preset was not loaded", outcome.message);
    changed();
    return outcome.ok;
}
