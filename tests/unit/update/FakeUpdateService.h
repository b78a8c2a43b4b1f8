/*
 * Counts the calls made to it and stores their callbacks, so a test can look at the state between
 * a request and its answer. Answer and Downloaded then run the stored callback directly, before
 * they return, so its effects can be checked on the next line.
 */
#pragma once
// An update service that holds every request until the test answers it, as the real service
// answers later on the UI thread.

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "update/UpdateService.h"

namespace quillon::update::test {

class FakeUpdateService final : public IUpdateService {
public:
    bool connected = true;
    int checks = 0, downloads = 0, installs = 0, cancels = 0;
    bool installerStarts = true;
    std::string installed;  // the path RunInstaller was given
    std::deque<std::function<void(const TUpdateCheckResult&)>> pendingChecks;
    std::function<void(const TDownloadProgress&)> progress;
    std::function<void(const TDownloadResult&)> pendingDownload;
    std::vector<TUpdateFile> files;  // of the last download

    bool Connected() override { return connected; }
    void Check(std::function<void(const TUpdateCheckResult&)> done) override {
        ++checks;
        pendingChecks.push_back(std::move(done));
    }
    void Download(const std::vector<TUpdateFile>& f, std::function<void(const TDownloadProgress&)> p,
                  std::function<void(const TDownloadResult&)> done) override {
        ++downloads;
        files = f;
        progress = std::move(p);
        pendingDownload = std::move(done);
    }
    // Only counts: the stored download callback stays, so a test can still deliver a result after
    // the cancel.
    void CancelDownload() override { ++cancels; }
    bool RunInstaller(const std::string& path) override {
        ++installs;
        installed = path;
        return installerStarts;
    }

    static TUpdateCheckResult Result(TUpdateOutcome outcome, TVersion v = {1, 0, 0, 2}) {
        TUpdateCheckResult r;
        r.Outcome = outcome;
        r.Info.Version = v;
        r.Info.FileUrl = "https://u.example/QuillonSetup.exe";
        r.Info.Sha256 = std::string(64, 'a');
        r.Detail = "test";
        return r;
    }
    void Answer(const TUpdateCheckResult& r) {
        ASSERT_FALSE(pendingChecks.empty());
        // The callback leaves the queue before it runs, because it may call Check again and add a
        // new entry. Answers go out in the order of the requests.
        auto done = std::move(pendingChecks.front());
        pendingChecks.pop_front();
        done(r);
    }
    void Answer(TUpdateOutcome outcome, TVersion v = {1, 0, 0, 2}) { Answer(Result(outcome, v)); }
    void Downloaded(bool ok, bool notFound = false) {
        ASSERT_TRUE(pendingDownload);
        auto done = std::move(pendingDownload);
        // A moved-from std::function has no defined content, so it is emptied explicitly. Doing
        // this before the call keeps a new Download started by the callback from being wiped.
        pendingDownload = nullptr;
        TDownloadResult r;
        r.Ok = ok;
        r.NotFound = notFound;
        if (ok) r.FilePath = "C:\\Temp\\QuillonSetup.exe";
        r.Detail = "test";
        done(r);
    }
};

}  // namespace quillon::update::test
