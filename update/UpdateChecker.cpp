/*
 * Runs the update flow. checkNow fetches and verifies the signed update list, checked turns the
 * verdict into a state, startDownload fetches and hashes the installer, and openInstaller rechecks
 * and launches it. Each network or file step runs as an UpdateJob; startJob stops any earlier job
 * first. post hands results back to the message thread with a weak reference and the job's
 * generation, so results from a stopped job or a destroyed checker are dropped. Each state change
 * goes through setState, which reconfigures the UpdateCard over the parent from facts(); the
 * card's buttons and keys come back through primaryClicked, secondaryClicked and keyPressed.
 */
#include "update/UpdateChecker.h"

#include "platform/PlatformInfo.h"
#include "platform/SystemOpener.h"
#include "update/DownloadFiles.h"
#include "update/ManifestReader.h"
#include "update/UrlRules.h"

namespace orvelworks::update
{

namespace
{
    constexpr const char* checkFailed = "Couldn't check for updates";
}

// productKey is the product name plus editionWord, so "Delay" gives "Delay Effect". The checker
// listens to the parent so the card can follow its size.
UpdateChecker::UpdateChecker (juce::String productName, juce::String version, juce::Component& parentComponent, juce::LookAndFeel* look,
                              const std::array<std::uint8_t, 32>& key)
    : productKey (productName + " " + editionWord), versionText (std::move (version)), parent (parentComponent), lookAndFeel (look),
      publicKey (key)
{
    parent.addComponentListener (this);
}

UpdateChecker::~UpdateChecker()
{
    masterReference.clear();  // results still on their way find no checker
    stopJob();
    parent.removeComponentListener (this);
    // The card is detached from the parent before it is destroyed.
    if (overlay != nullptr)
        parent.removeChildComponent (overlay.get());
    overlay.reset();
}

bool UpdateChecker::urlAllowedForManifest (const juce::String& url)
{
    return urlAllowed (url, juce::StringArray (hostOf (url)));
}

void UpdateChecker::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Keeps the card covering the whole parent when the parent is resized.
    if (&component == &parent && wasResized && overlay != nullptr)
        overlay->setBounds (parent.getLocalBounds());
}

//==============================================================================
void UpdateChecker::startJob (UpdateJob::Task task)
{
    // The previous job is stopped and its generation retired before the new one is counted, so
    // only this job's results match generation.
    stopJob();
    ++generation;
    job = std::make_unique<UpdateJob> (std::move (task), generation);
    job->startThread();
}

void UpdateChecker::stopJob()
{
    if (job != nullptr)
    {
        job->stop (stopTimeoutMs);
        job.reset();
    }
    // Counting here as well means results already queued by a stopped job are ignored. A job
    // tagged 3 that is stopped leaves generation at 4, so its pending posts do nothing.
    ++generation;
}

void UpdateChecker::post (UpdateJob& from, juce::WeakReference<UpdateChecker> checker, Result result)
{
    // Runs result later on the message thread, but only if the checker still exists and no job has
    // been started or stopped since from began.
    juce::MessageManager::callAsync ([checker, result = std::move (result), generation = from.generation]
    {
        if (auto* self = checker.get(); self != nullptr && self->generation == generation)
            result (*self);
    });
}

void UpdateChecker::setState (State next)
{
    state = next;
    showCard();
}

void UpdateChecker::showCard()
{
    // The card is made once and reused for every step. The checker owns it, so the captured this
    // outlives it.
    if (overlay == nullptr)
    {
        overlay = std::make_unique<UpdateCard>();
        overlay->onPrimary = [this] { primaryClicked(); };
        overlay->onSecondary = [this] { secondaryClicked(); };
        overlay->onKey = [this] (const juce::KeyPress& key) { return keyPressed (key); };
        if (lookAndFeel != nullptr)
            overlay->setLookAndFeel (lookAndFeel);
    }
    // Idle hides the card but keeps it for the next time.
    if (state == State::Idle)
    {
        overlay->setVisible (false);
        return;
    }
    // The card is added to the parent only once. It is then sized to cover the parent and brought
    // to the front without taking focus; configure takes the focus itself.
    if (overlay->getParentComponent() != &parent)
        parent.addChildComponent (*overlay);
    overlay->setBounds (parent.getLocalBounds());
    overlay->setVisible (true);
    overlay->toFront (false);
    overlay->configure (facts());
}

CardFacts UpdateChecker::facts() const
{
    CardFacts f;
    f.state = state;
    f.currentVersion = versionText;
    f.releaseName = release.name;
    f.releaseVersion = release.version.toString();
    f.releaseNotes = release.notes;
    // Before a download finishes, the default File gives an empty path.
    f.installerPath = downloadedFile.getFullPathName();
    f.messageTitle = messageTitle;
    f.messageBody = messageBody;
    f.progress = progress;
    f.received = received;
    f.size = installer.size;
    return f;
}

void UpdateChecker::notice (const juce::String& title, const juce::String& body)
{
    messageTitle = title;
    messageBody = body;
    setState (State::Notice);
}

void UpdateChecker::close()
{
    // Leaving a busy step cancels its job, so no later result can reopen the card.
    if (isBusy())
        stopJob();
    setState (State::Idle);
}

//==============================================================================
void UpdateChecker::checkNow()
{
    // A check or download that is already running just brings its card back, instead of starting
    // another.
    if (isBusy())
    {
        showCard();
        return;
    }

    const auto current = Version::parse (versionText);
    if (! current)
    {
        notice (checkFailed, "This build's version (" + versionText + ") is not a version number.");
        return;
    }

    // The results of an earlier check are cleared so the card and a later download cannot use
    // them.
    release = {};
    installer = {};
    allowedHosts.clear();
    downloadedFile = juce::File();
    setState (State::Checking);

    // Everything the job needs is captured by value, so the thread reads no member of the checker
    // and reaches it only through post.
    const juce::String platform (PlatformInfo::updateKey);
    const auto osVersion = thisOsVersion();
    startJob ([self = juce::WeakReference<UpdateChecker> (this), key = productKey, version = *current, publicKey = publicKey, platform,
               osVersion] (UpdateJob& running)
    {
        // The address is checked before anything is fetched from it.
        auto got = urlAllowedForManifest (manifestAddress) ? running.connection.get (manifestAddress, largestManifest) : Connection::Got {};
        // A cancelled job posts nothing.
        if (running.connection.isCancelled())
            return;
        // A refused address is turned into an error here, so it is reported like any other failed
        // fetch.
        if (! urlAllowedForManifest (manifestAddress))
            got.error = "the update address is not https";
        if (got.status != 200 || got.error.isNotEmpty())
        {
            const auto body = "No answer from the update server (" + got.error
                              + "). Check your internet connection and try again, or get the latest version from the download page.";
            post (running, self, [body] (UpdateChecker& c) { c.notice (checkFailed, body); });
            return;
        }

        // The server's bytes become text only when they are valid UTF-8.
        const auto* bytes = static_cast<const char*> (got.body.getData());
        const auto size = static_cast<int> (got.body.getSize());
        const auto text = juce::CharPointer_UTF8::isValidString (bytes, size) ? juce::String::fromUTF8 (bytes, size) : juce::String();
        // The list is checked against publicKey, and any refusal stops the flow before anything is
        // downloaded.
        const auto opened = openManifest (text, publicKey);
        if (opened.refusal != Refusal::None)
        {
            const auto body = "The update information could not be verified (" + opened.message
                              + "), so nothing was downloaded. Please get the latest version from the download page.";
            post (running, self, [body] (UpdateChecker& c) { c.notice (checkFailed, body); });
            return;
        }

        // The list is compared with this product's key, version, platform and OS version on the
        // job thread; only the verdict and the list's allowed hosts are sent back.
        const auto verdict = evaluate (opened.manifest, key, version, platform, osVersion);
        post (running, self, [verdict, hosts = opened.manifest.allowedHosts, platform, osVersion] (UpdateChecker& c)
        {
            // The hosts are kept for startDownload, which accepts an installer address only from
            // one of them.
            c.allowedHosts = hosts;
            c.checked (verdict, platform, osVersion);
        });
    });
}

void UpdateChecker::checked (const Verdict& verdict, const juce::String& platform, const std::optional<Version>& osVersion)
{
    release = verdict.release;
    installer = verdict.installer;
    const juce::String system (PlatformInfo::systemName);
    const auto version = release.version.toString();
    juce::ignoreUnused (platform);

    switch (verdict.kind)
    {
        case Verdict::Kind::UpdateAvailable:
            setState (State::Offer);
            break;
        case Verdict::Kind::NoInstaller:
            notice ("Version " + version + " is available",
                    "There is no installer for " + system + " in this update yet. Please get it from the download page.");
            break;
        case Verdict::Kind::OsTooOld:
            notice ("Version " + version + " needs a newer " + system,
                    "It needs " + system + " " + installer.minOs + " or later"
                        + (osVersion ? ", and this computer has " + osVersion->toString() : juce::String())
                        + ". The version you have keeps working.");
            break;
        case Verdict::Kind::UpToDate:
        // A product that is not listed is shown the same as one that is up to date.
        case Verdict::Kind::NotListed:
            setState (State::Current);
            break;
    }
}

//==============================================================================
void UpdateChecker::startDownload()
{
    // The installer address is judged against the allowed hosts here, before the job starts; the
    // job only reports a refusal.
    const auto allowed = urlAllowed (installer.url, allowedHosts);
    received = 0;
    progress = 0.0;
    setState (State::Downloading);

    startJob ([self = juce::WeakReference<UpdateChecker> (this), allowed, key = productKey, wanted = installer,
               version = release.version.toString()] (UpdateJob& running)
    {
        if (! allowed)
        {
            post (running, self, [] (UpdateChecker& c) { c.notice ("Download refused", "The installer's address is not one we trust."); });
            return;
        }

        // Earlier downloads for this key are removed before a fresh folder is made. An empty File
        // means the folder could not be made.
        DownloadFiles::deleteEarlierDownloads (key);
        const auto folder = DownloadFiles::makeDownloadFolder (key);
        if (folder == juce::File())
        {
            const auto body = "The update could not be downloaded (could not write to " + DownloadFiles::updatesFolder().getFullPathName()
                              + "). Nothing was installed. Try again, or get the installer from the download page.";
            post (running, self, [body] (UpdateChecker& c) { c.notice ("The download didn't finish", body); });
            return;
        }
        const auto file = folder.getChildFile (DownloadFiles::installerFileName (key, version, PlatformInfo::updateKey));

        // The first callback always posts because lastPost starts at 0. After a post at time T,
        // the next one comes at T+80 ms or later, or when the full size has arrived.
        auto lastPost = 0.0;
        const auto got = running.connection.download (wanted.url, file, wanted.size, [&] (juce::int64 total)
        {
            // Returning false stops the download once the job is told to exit.
            if (running.threadShouldExit())
                return false;
            const auto now = juce::Time::getMillisecondCounterHiRes();
            if (now - lastPost >= progressIntervalMs || total == wanted.size)
            {
                lastPost = now;
                post (running, self, [total] (UpdateChecker& c)
                {
                    c.received = total;
                    // Progress is a fraction of the installer size, or 0 for a size below 1:
                    // 3,000,000 of 12,000,000 gives 0.25.
                    c.progress = c.installer.size < 1 ? 0.0 : static_cast<double> (total) / static_cast<double> (c.installer.size);
                    // Only the bar and its line are refreshed, not the whole card.
                    if (c.overlay != nullptr)
                        c.overlay->refreshProgress (c.facts());
                });
            }
            return true;
        });

        // A cancelled download leaves no partial file behind and posts nothing.
        if (running.connection.isCancelled() || running.threadShouldExit())
        {
            folder.deleteRecursively();
            return;
        }
        if (got.status != 200 || got.error.isNotEmpty())
        {
            folder.deleteRecursively();
            const auto body = "The update could not be downloaded (" + got.error
                              + "). Nothing was installed. Try again, or get the installer from the download page.";
            post (running, self, [body] (UpdateChecker& c) { c.notice ("The download didn't finish", body); });
            return;
        }

        // The card shows Verifying while the size and SHA-256 are checked on this thread.
        post (running, self, [] (UpdateChecker& c) { c.setState (State::Verifying); });
        if (DownloadFiles::matches (file, wanted.size, wanted.sha256))
        {
            post (running, self, [file] (UpdateChecker& c)
            {
                c.downloadedFile = file;
                c.setState (State::ReadyToInstall);
            });
            return;
        }
        // A file that does not match is deleted before the notice, so it is never offered for
        // opening.
        folder.deleteRecursively();
        post (running, self, [] (UpdateChecker& c) { c.hashRefused(); });
    });
}

void UpdateChecker::hashRefused()
{
    notice ("The download could not be verified",
            "It did not match the signed update information, so it was deleted and not opened. Try again, or get the installer from the download page.");
}

void UpdateChecker::openInstaller()
{
    // The card shows Verifying while the file is rechecked; Escape is ignored during this step.
    setState (State::Verifying);
    startJob ([self = juce::WeakReference<UpdateChecker> (this), file = downloadedFile, wanted = installer] (UpdateJob& running)
    {
        // Checked again just before opening: the file may have changed on disk since the download.
        if (! DownloadFiles::matches (file, wanted.size, wanted.sha256))
        {
            // The whole download folder is deleted and downloadedFile is cleared, so the deleted
            // file is not offered again.
            file.getParentDirectory().deleteRecursively();
            post (running, self, [] (UpdateChecker& c)
            {
                c.downloadedFile = juce::File();
                c.hashRefused();
            });
            return;
        }
        // The launch happens on the job thread; only its result comes back.
        const auto opened = SystemOpener::launchInstaller (file);
        post (running, self, [file, opened] (UpdateChecker& c)
        {
            if (opened.failed())
                c.notice ("The installer didn't open", opened.getErrorMessage() + ". It is saved at " + file.getFullPathName()
                                                            + " -- you can open it from there, or get it from the download page.");
            else
                c.setState (State::InstallerOpen);
        });
    });
}

void UpdateChecker::openDownloadPage()
{
    const auto page = release.page.startsWith ("https://") ? release.page : juce::String (homePage);
    const auto opened = SystemOpener::openUrl (page);
    // On success the card closes; on failure a notice shows the error.
    if (opened.failed())
        notice ("The download page didn't open", opened.getErrorMessage());
    else
        close();
}

//==============================================================================
void UpdateChecker::primaryClicked()
{
    // The primary button's action depends on the step; in any other step it closes the card.
    switch (state)
    {
        case State::Offer: startDownload(); break;
        case State::ReadyToInstall: openInstaller(); break;
        case State::Notice: openDownloadPage(); break;
        default: close(); break;
    }
}

void UpdateChecker::secondaryClicked()
{
    // The secondary button always closes the card, which also cancels a running job.
    close();
}

bool UpdateChecker::keyPressed (const juce::KeyPress& key)
{
    // Escape closes the card in every step except Verifying.
    if (key.isKeyCode (juce::KeyPress::escapeKey) && state != State::Verifying)
        close();
    return true;  // the card takes every key while it is up
}

} // namespace orvelworks::update
