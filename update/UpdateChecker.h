#pragma once

#include "product/Product.h"
#include "update/Manifest.h"
#include "update/PublicKey.h"
#include "update/UpdateCard.h"
#include "update/UpdateJob.h"
#include "update/Verdict.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace orvelworks::update
{

/** "Check for updates…": fetches the signed update list, offers a newer version, downloads its
    installer, proves it is exactly the signed file (after the download and again just before
    opening it) and hands it to the system. Nothing happens until the user asks. Network and file
    work run on one job thread at a time; every result comes back to the message thread through
    `post`, where a card over the editor shows the step. Message thread only. */
class UpdateChecker : private juce::ComponentListener
{
public:
    using State = CardState;
    using Overlay = UpdateCard;
    using Job = UpdateJob;

    /** Appended to the product's name to make its key in the update list. */
    static constexpr const char* editionWord = "Effect";
    static constexpr const char* manifestAddress = WRTXProduct::updateManifestAddress;
    static constexpr const char* homePage = WRTXProduct::website;
    static constexpr size_t largestManifest = 1024 * 1024;
    static constexpr int stopTimeoutMs = 8000;
    static constexpr double progressIntervalMs = 80.0;

    UpdateChecker (juce::String productName, juce::String versionText, juce::Component& parent, juce::LookAndFeel* lookAndFeel = nullptr,
                   const std::array<std::uint8_t, 32>& publicKey = updatePublicKey);
    ~UpdateChecker() override;

    void checkNow();

    /** The card's buttons and keys. */
    void primaryClicked();
    void secondaryClicked();
    bool keyPressed (const juce::KeyPress& key);

    /** `urlAllowed` with the address's own host as the only host: https and a clean form. */
    static bool urlAllowedForManifest (const juce::String& url);

    // What the card shows.
    State getState() const noexcept { return state; }
    bool isBusy() const noexcept { return state == State::Checking || state == State::Downloading || state == State::Verifying; }
    const juce::String& getVersionText() const noexcept { return versionText; }
    const juce::String& getProductKey() const noexcept { return productKey; }
    const Release& getRelease() const noexcept { return release; }
    const Installer& getInstaller() const noexcept { return installer; }
    const juce::File& getDownloadedFile() const noexcept { return downloadedFile; }
    double getProgress() const noexcept { return progress; }
    juce::int64 getReceived() const noexcept { return received; }
    const juce::String& getMessageTitle() const noexcept { return messageTitle; }
    const juce::String& getMessageBody() const noexcept { return messageBody; }
    UpdateCard* card() const noexcept { return overlay.get(); }

    /** What the card shows now. */
    CardFacts facts() const;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    using Result = std::function<void (UpdateChecker&)>;
    void showCard();
    void setState (State next);
    void startJob (UpdateJob::Task task);
    void stopJob();
    static void post (UpdateJob& job, juce::WeakReference<UpdateChecker> checker, Result result);

    void checked (const Verdict& verdict, const juce::String& platform, const std::optional<Version>& osVersion);
    void startDownload();
    void openInstaller();
    void openDownloadPage();
    void hashRefused();
    void notice (const juce::String& title, const juce::String& body);
    void close();

    const juce::String productKey;
    const juce::String versionText;
    juce::Component& parent;
    juce::LookAndFeel* lookAndFeel;
    const std::array<std::uint8_t, 32> publicKey;

    State state = State::Idle;
    Release release;
    Installer installer;
    juce::StringArray allowedHosts;
    juce::File downloadedFile;
    double progress = 0.0;
    juce::int64 received = 0;
    juce::String messageTitle, messageBody;

    std::unique_ptr<UpdateCard> overlay;
    std::unique_ptr<UpdateJob> job;
    int generation = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateChecker)
    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};

} // namespace orvelworks::update
