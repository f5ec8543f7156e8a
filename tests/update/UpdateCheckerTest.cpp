/*
 * Drives UpdateChecker end to end against a LoopbackServer, to which Connection routes every
 * request. checkNow fetches the signed list and the card moves through Checking to Offer, Current
 * or Notice. primaryClicked then downloads into DownloadFiles::updatesFolder, and a further click
 * enters Verifying, which re-checks size and checksum before the system opener (xdg-open found on
 * PATH) is given the folder. The Checking fixture owns the server, an editor-sized parent
 * component and a checker of version 1.0.0; settlesIn pumps the message loop until a wanted state
 * is reached. Other tests cover server failures, cancellation, late replies, refused downloads,
 * the card's keys, and the DownloadFiles and UpdateCard helpers called directly.
 */
#include "tests/support/MessageLoop.h"
#include "tests/update/LoopbackServer.h"
#include "tools/sign/ManifestSigner.h"
#include "update/DownloadFiles.h"
#include "update/UpdateChecker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace orvelworks::update;
using State = UpdateChecker::State;
using wrtx::testing::LoopbackServer;

namespace
{
    const ManifestSigner::KeyPair& testKeys()
    {
        // The checker is built with this pair's public key, so only lists signed with its secret
        // key open.
        static const auto pair = ManifestSigner::keyPairFromSeed ({ 1, 2, 3 });
        return pair;
    }

    // juce::Random is seeded with 9, so the installer's bytes are the same on every run.
    juce::MemoryBlock installerBytes (int size)
    {
        juce::MemoryBlock bytes (static_cast<size_t> (size));
        juce::Random random (9);
        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = static_cast<char> (random.nextInt (256));
        return bytes;
    }

    // Hashes through DownloadFiles::sha256Of via a temporary file, so the sha256 in the list is
    // computed the same way the checker computes it on the download.
    juce::String sha256Of (const juce::MemoryBlock& bytes)
    {
        const auto file = juce::File::createTempFile ("sha");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        const auto sha = DownloadFiles::sha256Of (file);
        file.deleteFile();
        return sha;
    }

    /** A signed list offering 1.2.0 of "Wraithtone Effect" for this platform. */
    juce::MemoryBlock manifestFor (const juce::MemoryBlock& installer, const juce::String& notes = "Quieter hiss.", const char* version = "1.2.0",
                                   const char* platform = "linux-x86_64")
    {
        // The installer URL is fixed at /files/w.tar.gz on the one allowed host, and its size and
        // sha256 come from the installer bytes. `notes` and `version` are spliced in raw, and the
        // entry has no min_os.
        const auto payload = juce::String (R"({ "schema": 1, "allowed_hosts": ["downloads.orvelworks.com"], "products": { "Wraithtone Effect": {
            "name": "Palewick Wraithtone Effect", "notes": ")") + notes + R"(", "page": "https://orvelworks.com/wraithtone", "version": ")" + version
                             + R"(", "platforms": { ")" + platform + R"(": { "url": "https://downloads.orvelworks.com/files/w.tar.gz", "size": )"
                             + juce::String (installer.getSize()) + R"(, "sha256": ")" + sha256Of (installer) + "\" } } } } }";
        // Signed with the test secret key and returned as bytes to serve as the reply body.
        const auto text = ManifestSigner::sign ({ payload.toRawUTF8(), payload.getNumBytesAsUTF8() }, testKeys().secretKey);
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    // `headers` are raw header lines added to the reply, for example a Location line.
    LoopbackServer::Reply reply (int status, juce::MemoryBlock body = {}, const juce::String& headers = {})
    {
        LoopbackServer::Reply r;
        r.status = status;
        r.body = std::move (body);
        r.headers = headers;
        return r;
    }

    LoopbackServer::Reply ok (juce::MemoryBlock body) { return reply (200, std::move (body)); }

    /** A checker of "Wraithtone" 1.0.0 on an editor-sized parent, its requests going to `server`. */
    struct Checking : ::testing::Test
    {
        // Every Connection request goes to the loopback server, and the parent is given an editor
        // size, which the card is expected to fill.
        Checking()
        {
            parent.setSize (960, 600);
            Connection::routeEverythingTo (server.base());
        }
        // Clears the routing so that later tests don't send requests to a server that no longer
        // exists.
        ~Checking() override { Connection::routeEverythingTo ({}); }

        // Pumps the message loop until the checker reaches `state` or `bound` passes (10 s by
        // default); returns false on timeout.
        bool settlesIn (State state, std::chrono::milliseconds bound = std::chrono::seconds (10))
        {
            return wrtx::testing::runMessagesUntil ([&] { return checker->getState() == state; }, bound);
        }

        // Runs messages for `ms` milliseconds; the predicate is never true, so the full time
        // always passes.
        void pump (int ms) { wrtx::testing::runMessagesUntil ([] { return false; }, std::chrono::milliseconds (ms)); }

        LoopbackServer server;
        juce::Component parent;
        // Declared after `server` and `parent`, so both exist when the checker is built. Members
        // are destroyed in reverse order, so the checker goes first.
        std::unique_ptr<UpdateChecker> checker = std::make_unique<UpdateChecker> ("Wraithtone", "1.0.0", parent, nullptr, testKeys().publicKey);
        const juce::String manifestPath = "/updates/manifest.json";
        // 300000 bytes, which the progress line shows as "0.3 of 0.3 MB".
        const juce::MemoryBlock installer = installerBytes (300000);
    };
}

TEST_F (Checking, OffersDownloadsVerifiesAndOpensTheInstallersFolder)
{
    server.serve (manifestPath, ok (manifestFor (installer)));
    server.serve ("/files/w.tar.gz", ok (installer));

    checker->checkNow();
    // checkNow enters Checking at once and shows the card over the whole parent before any reply
    // arrives.
    EXPECT_EQ (checker->getState(), State::Checking);
    ASSERT_NE (checker->card(), nullptr);
    EXPECT_TRUE (checker->card()->isVisible());
    EXPECT_EQ (checker->card()->getBounds(), parent.getLocalBounds());
    ASSERT_TRUE (settlesIn (State::Offer)) << checker->getMessageBody();
    EXPECT_EQ (checker->card()->title.getText(), "Version 1.2.0 is available");
    EXPECT_EQ (checker->card()->body.getText(), "You have 1.0.0. What's new:");
    EXPECT_EQ (checker->card()->notes.getText(), "Quieter hiss.");
    EXPECT_EQ (checker->card()->primary.getButtonText(), "Download and install");

    // In Offer the primary button starts the download, and the state changes before this call
    // returns.
    checker->primaryClicked();
    EXPECT_EQ (checker->getState(), State::Downloading);
    ASSERT_TRUE (settlesIn (State::ReadyToInstall)) << checker->getMessageBody();
    const auto file = checker->getDownloadedFile();
    // The name comes from DownloadFiles::installerFileName. The file sits one folder deeper than
    // updatesFolder, in its own download folder.
    EXPECT_EQ (file.getFileName(), "Wraithtone Effect-1.2.0.tar.gz");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), DownloadFiles::updatesFolder());
    EXPECT_EQ (file.getSize(), 300000);
    EXPECT_DOUBLE_EQ (checker->getProgress(), 1.0);
    EXPECT_EQ (checker->card()->progressLine.getText(), "0.3 of 0.3 MB");

    // The system's opener gets the folder, never the file to run.
    const auto bin = juce::File::createTempFile ("bin");
    bin.createDirectory();
    const auto record = bin.getChildFile ("opened.txt");
    bin.getChildFile ("xdg-open").replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
    bin.getChildFile ("xdg-open").setExecutePermission (true);
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    // In ReadyToInstall the primary button starts verification before anything is opened.
    checker->primaryClicked();
    EXPECT_EQ (checker->getState(), State::Verifying);
    EXPECT_TRUE (settlesIn (State::InstallerOpen)) << checker->getMessageBody();
    ::setenv ("PATH", path.toRawUTF8(), 1);
    // The script may finish after the state changes, so the test waits for the record to appear.
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return record.loadFileAsString().isNotEmpty(); }));
    EXPECT_EQ (record.loadFileAsString(), file.getParentDirectory().getFullPathName());
    EXPECT_TRUE (checker->card()->body.getText().contains (file.getFullPathName()));
    bin.deleteRecursively();

    // A third click closes the card and returns to Idle.
    checker->primaryClicked();
    EXPECT_EQ (checker->getState(), State::Idle);
    EXPECT_FALSE (checker->card()->isVisible());
}

TEST_F (Checking, ServerFailuresAreNoticesWithTheReason)
{
    struct Case { const char* what; LoopbackServer::Reply reply; juce::String reason; };
    const Case cases[] = {
        { "404", reply (404), "(the update server answered 404)" },
        { "a redirect, not followed", reply (301, {}, "Location: /elsewhere\r\n"), "(the update server answered 301)" },
        { "over a megabyte", ok (juce::MemoryBlock (1024 * 1024 + 1, true)), "(the reply was too large)" },
    };
    // /elsewhere serves a valid list. The check at the end proves that the 301 was never followed.
    server.serve ("/elsewhere", ok (manifestFor (installer)));
    for (const auto& c : cases)
    {
        server.serve (manifestPath, c.reply);
        checker->checkNow();
        ASSERT_TRUE (settlesIn (State::Notice)) << c.what;
        EXPECT_EQ (checker->getMessageTitle(), "Couldn't check for updates") << c.what;
        EXPECT_EQ (checker->getMessageBody(), "No answer from the update server " + c.reason
                                                  + ". Check your internet connection and try again, or get the latest version from the download page.")
            << c.what;
        EXPECT_EQ (checker->card()->primary.getButtonText(), "Open download page");
        // Dismisses the notice so the next checkNow starts from a closed card.
        checker->secondaryClicked();
    }
    EXPECT_EQ (server.requestsFor ("/elsewhere"), 0);

    // A list signed with another key says why, and nothing is downloaded.
    const auto stranger = ManifestSigner::keyPairFromSeed ({ 9, 9, 9 });
    const juce::String payload = R"({ "schema": 1, "allowed_hosts": ["downloads.orvelworks.com"], "products": {} })";
    const auto foreign = ManifestSigner::sign ({ payload.toRawUTF8(), payload.getNumBytesAsUTF8() }, stranger.secretKey);
    server.serve (manifestPath, ok ({ foreign.toRawUTF8(), foreign.getNumBytesAsUTF8() }));
    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Notice));
    EXPECT_EQ (checker->getMessageBody(), "The update information could not be verified (the update list's signature does not verify), so nothing "
                                          "was downloaded. Please get the latest version from the download page.");
    // No installer request was made, since the list was refused before any offer.
    EXPECT_EQ (server.requestsFor ("/files/w.tar.gz"), 0);
}

TEST_F (Checking, VerdictsOtherThanAnOffer)
{
    // The list's "1.0" equals the current 1.0.0, giving Current; the title shows the current
    // version as printed, "1.0.0".
    server.serve (manifestPath, ok (manifestFor (installer, "", "1.0")));
    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Current));
    EXPECT_EQ (checker->card()->title.getText(), "You're up to date (1.0.0)");
    EXPECT_EQ (checker->card()->body.getText(), "There is no newer version of Palewick Wraithtone Effect.");
    // The primary button closes the card here, which lets the next check start.
    checker->primaryClicked();

    // Version 2.0 has only a mac-universal installer, so on this platform the result is a notice
    // rather than an offer.
    server.serve (manifestPath, ok (manifestFor (installer, "", "2.0", "mac-universal")));
    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Notice));
    EXPECT_EQ (checker->getMessageTitle(), "Version 2.0 is available");
    EXPECT_EQ (checker->getMessageBody(), "There is no installer for Linux in this update yet. Please get it from the download page.");
    checker->secondaryClicked();

    // Empty notes are shown as a placeholder, not a blank field.
    server.serve (manifestPath, ok (manifestFor (installer, "")));
    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Offer));
    EXPECT_EQ (checker->card()->notes.getText(), "(No release notes.)");
}

TEST_F (Checking, CancelWhileCheckingAndALateReplyChangesNothing)
{
    auto late = ok (manifestFor (installer));
    // The reply is held for 400 ms, so the cancel below lands while the request is still open.
    late.delayMs = 400;
    server.serve (manifestPath, late);
    checker->checkNow();
    checker->secondaryClicked();  // Cancel
    EXPECT_EQ (checker->getState(), State::Idle);
    EXPECT_FALSE (checker->card()->isVisible());
    // Pumps past the delayed reply: a result that arrives after a cancel must not reopen the card
    // or change the state.
    pump (800);
    EXPECT_EQ (checker->getState(), State::Idle);
    EXPECT_FALSE (checker->card()->isVisible());
}

TEST_F (Checking, CheckingDuringADownloadOnlyShowsTheCardAgain)
{
    server.serve (manifestPath, ok (manifestFor (installer)));
    auto slow = ok (installer);
    // The download is sent in pieces with pauses, so it is still running when checkNow is called
    // again.
    slow.bytesPerPause = 30000;  // about a fifth of a second in all
    server.serve ("/files/w.tar.gz", slow);
    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Offer));
    checker->primaryClicked();
    checker->card()->setVisible (false);
    // While downloading, checkNow only shows the card again; the single manifest request shows no
    // new check was started.
    checker->checkNow();
    EXPECT_EQ (checker->getState(), State::Downloading);
    EXPECT_TRUE (checker->card()->isVisible());
    EXPECT_EQ (server.requestsFor (manifestPath), 1);
    EXPECT_TRUE (settlesIn (State::ReadyToInstall)) << checker->getMessageBody();
}

TEST_F (Checking, ADownloadOfAnotherSizeOrChangedOnDiskIsRefused)
{
    server.serve (manifestPath, ok (manifestFor (installer)));
    struct Case { const char* what; int bytes; juce::String reason; };
    const Case cases[] = {
        { "a byte more", 300001, "(the download is larger than the update list says)" },
        { "a byte less", 299999, "(the download stopped part way (299999 of 300000 bytes))" },
    };
    for (const auto& c : cases)
    {
        auto body = installer;
        // setSize with zero-fill adds one zero byte or cuts one off. A larger body is caught as it
        // arrives; a shorter one reports the bytes received against the listed size.
        body.setSize (static_cast<size_t> (c.bytes), true);
        server.serve ("/files/w.tar.gz", ok (body));
        checker->checkNow();
        ASSERT_TRUE (settlesIn (State::Offer)) << c.what;
        checker->primaryClicked();
        ASSERT_TRUE (settlesIn (State::Notice)) << c.what;
        EXPECT_EQ (checker->getMessageTitle(), "The download didn't finish") << c.what;
        EXPECT_EQ (checker->getMessageBody(), "The update could not be downloaded " + c.reason
                                                  + ". Nothing was installed. Try again, or get the installer from the download page.") << c.what;
        checker->secondaryClicked();
    }

    // Replaced between the download and opening it: deleted, never opened.
    server.serve ("/files/w.tar.gz", ok (installer));
    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Offer));
    checker->primaryClicked();
    ASSERT_TRUE (settlesIn (State::ReadyToInstall));
    const auto file = checker->getDownloadedFile();
    auto changed = installer;
    // One bit at byte 10 is flipped, so the size still matches and only the checksum can catch the
    // change.
    changed[10] = static_cast<char> (changed[10] ^ 1);
    ASSERT_TRUE (file.replaceWithData (changed.getData(), changed.getSize()));
    // Verifying on this click finds the mismatch, deletes the download folder and forgets the file
    // instead of opening it.
    checker->primaryClicked();
    ASSERT_TRUE (settlesIn (State::Notice));
    EXPECT_EQ (checker->getMessageTitle(), "The download could not be verified");
    EXPECT_FALSE (file.getParentDirectory().exists());
    EXPECT_EQ (checker->getDownloadedFile(), juce::File());
}

TEST_F (Checking, NowhereToDownloadToIsANoticeAndWritesNothingElsewhere)
{
    server.serve (manifestPath, ok (manifestFor (installer)));
    server.serve ("/files/w.tar.gz", ok (installer));
    const auto updates = DownloadFiles::updatesFolder();
    updates.deleteRecursively();
    // A plain file where the updates folder should be, so no download folder can be made.
    ASSERT_TRUE (updates.replaceWithText ("a file where the folder should be"));

    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Offer));
    checker->primaryClicked();
    ASSERT_TRUE (settlesIn (State::Notice));
    EXPECT_EQ (checker->getMessageTitle(), "The download didn't finish");
    EXPECT_TRUE (checker->getMessageBody().contains ("(could not write to " + updates.getFullPathName() + ")")) << checker->getMessageBody();
    // The failure is reported before the installer is requested.
    EXPECT_EQ (server.requestsFor ("/files/w.tar.gz"), 0);
    // The plain file must still be there to delete, which shows the checker did not remove or
    // replace it.
    EXPECT_TRUE (updates.deleteFile());
}

TEST_F (Checking, EscapeClosesTheCardExceptWhileVerifying)
{
    server.serve (manifestPath, ok (manifestFor (installer)));
    server.serve ("/files/w.tar.gz", ok (installer));
    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Offer));
    // The card takes every key press; a key other than Escape leaves the state alone.
    EXPECT_TRUE (checker->card()->keyPressed (juce::KeyPress ('x'))) << "the card takes every key";
    EXPECT_EQ (checker->getState(), State::Offer);
    checker->primaryClicked();
    ASSERT_TRUE (settlesIn (State::ReadyToInstall));
    checker->primaryClicked();
    ASSERT_EQ (checker->getState(), State::Verifying);
    // Escape is ignored during verification; only the check's own result ends it.
    checker->card()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (checker->getState(), State::Verifying);
    // Waits for verification to end, whatever its outcome, before the next check.
    EXPECT_TRUE (wrtx::testing::runMessagesUntil ([&] { return checker->getState() != State::Verifying; }));

    checker->checkNow();
    ASSERT_TRUE (settlesIn (State::Offer));
    // In Offer, Escape closes the card.
    checker->card()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (checker->getState(), State::Idle);
}

TEST_F (Checking, AStalledServerHoldsNothingUp)
{
    LoopbackServer::Reply never;
    // The server accepts the request but never answers, so the fetch stays open.
    never.never = true;
    server.serve (manifestPath, never);
    checker->checkNow();
    pump (200);
    const auto started = std::chrono::steady_clock::now();
    // Destroying the checker must end the request quickly instead of waiting on a reply that never
    // comes.
    checker.reset();  // closing the editor: the job stops, its result is dropped
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (8));
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (2)) << "cancelling ends the request at once";
    // The card was a child of the parent and must be removed along with the checker.
    EXPECT_EQ (parent.getNumChildComponents(), 0) << "the card went with the checker";
    // Runs any messages still queued after the checker is gone.
    pump (200);
}

TEST (UpdateRules, TheManifestAddressMustBeHttpsAndClean)
{
    // urlAllowedForManifest applies the same https, port and user-part rules to the manifest
    // address, and matches its host regardless of case.
    EXPECT_TRUE (UpdateChecker::urlAllowedForManifest (UpdateChecker::manifestAddress));
    EXPECT_TRUE (UpdateChecker::urlAllowedForManifest ("https://Downloads.orvelworks.com:443/updates/manifest.json"));
    EXPECT_FALSE (UpdateChecker::urlAllowedForManifest ("http://downloads.orvelworks.com/updates/manifest.json"));
    EXPECT_FALSE (UpdateChecker::urlAllowedForManifest ("https://me@downloads.orvelworks.com/updates/manifest.json"));
    EXPECT_FALSE (UpdateChecker::urlAllowedForManifest ("https://downloads.orvelworks.com:8443/updates/manifest.json"));
}

TEST (UpdateFiles, NamesFoldersAndChecksums)
{
    // The extension is chosen by platform, with "-Setup.exe" for windows-x64.
    EXPECT_EQ (DownloadFiles::installerFileName ("Wraithtone Effect", "1.2.0", "mac-universal"), "Wraithtone Effect-1.2.0.pkg");
    EXPECT_EQ (DownloadFiles::installerFileName ("Wraithtone Effect", "1.2.0", "windows-x64"), "Wraithtone Effect-1.2.0-Setup.exe");
    EXPECT_EQ (DownloadFiles::installerFileName ("Wraithtone Effect", "1.2.0", "linux-x86_64"), "Wraithtone Effect-1.2.0.tar.gz");

    // Each call makes a new folder, so two downloads of the same product never share one;
    // deleteEarlierDownloads removes all of them for that product.
    const auto a = DownloadFiles::makeDownloadFolder ("Test Product");
    const auto b = DownloadFiles::makeDownloadFolder ("Test Product");
    EXPECT_TRUE (a.isDirectory() && b.isDirectory());
    EXPECT_NE (a, b);
    EXPECT_TRUE (a.getFileName().startsWith ("Test Product-"));
    DownloadFiles::deleteEarlierDownloads ("Test Product");
    EXPECT_FALSE (a.exists() || b.exists());

    // Known digests (of "" and "abc"), and a file that cannot be read.
    const auto file = juce::File::createTempFile ("sha");
    file.create();
    EXPECT_EQ (DownloadFiles::sha256Of (file), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    file.replaceWithText ("abc");
    EXPECT_EQ (DownloadFiles::sha256Of (file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    file.deleteFile();
    // A file that cannot be read gives an empty string rather than a digest.
    EXPECT_EQ (DownloadFiles::sha256Of (file), "");
}

// For each size, the card's box is centred, as wide as the smaller of the width and
// UpdateCard::widest less 32, and no taller than the height less 32. The primary button sits
// UpdateCard::margin from the box's right and bottom edges, and the secondary button sits 10
// pixels to its left.
TEST (UpdateCardLayout, TheCardIsCentredItsButtonsOnTheRightAndItsNotesFitTheSpace)
{
    CardFacts facts;
    facts.state = CardState::Offer;
    facts.currentVersion = "1.0.0";
    facts.releaseName = "Palewick Wraithtone Effect";
    facts.releaseVersion = "1.1.0";

    struct Case { int width, height; };
    for (const auto& c : { Case { 960, 600 }, Case { 400, 300 }, Case { 300, 160 } })
    {
        UpdateCard card;
        card.setSize (c.width, c.height);
        card.configure (facts);
        const auto box = card.cardBounds();
        EXPECT_EQ (box.getWidth(), std::min (c.width, UpdateCard::widest) - 32) << c.width;
        EXPECT_LE (box.getHeight(), c.height - 32) << c.width;
        EXPECT_EQ (box.getCentre(), card.getLocalBounds().getCentre()) << c.width;
        EXPECT_EQ (card.notes.getText(), "(No release notes.)");

        // Primary on the right on the bottom margin line, then 10 pixels, then the secondary.
        EXPECT_EQ (card.primary.getComponentID(), "primary");
        EXPECT_EQ (card.primary.getRight(), box.getRight() - UpdateCard::margin) << c.width;
        EXPECT_EQ (card.primary.getBottom(), box.getBottom() - UpdateCard::margin) << c.width;
        EXPECT_EQ (card.primary.getHeight(), 34);
        EXPECT_EQ (card.secondary.getRight(), card.primary.getX() - 10) << c.width;
        if (c.width >= 400)  // the editor is never narrower than 720
        {
            EXPECT_GE (card.secondary.getWidth(), 96) << c.width;
            EXPECT_GE (card.notes.getHeight(), 48) << c.width;
        }
    }

    // A text-only step has no notes and no progress; checking has no primary button.
    facts.state = CardState::Checking;
    UpdateCard checking;
    checking.setSize (960, 600);
    checking.configure (facts);
    EXPECT_FALSE (checking.notes.isVisible());
    EXPECT_FALSE (checking.primary.isVisible());
    EXPECT_EQ (checking.secondary.getButtonText(), "Cancel");

    facts.state = CardState::Verifying;
    checking.configure (facts);
    // A negative progress value leaves the bar without a fraction, because verifying reports no
    // progress.
    EXPECT_LT (checking.progress().getProgress(), 0.0) << "the size and checksum take as long as they take";
    // 0x2026 is the single-character ellipsis that ends the line.
    EXPECT_EQ (checking.progressLine.getText(), juce::String ("Checking size and checksum") + juce::String::charToString (0x2026));
}
