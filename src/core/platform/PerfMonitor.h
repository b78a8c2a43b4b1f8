#pragma once
// The performance-counter monitor as the engine sees it. Counter paths have the form
// "\Object(Instance)\Counter"; "*" as instance stands for all instances.

#include <string>
#include <vector>

namespace quillon {

class IPerfMonitor {
public:
    virtual ~IPerfMonitor() = default;

    // Fills `instances` with the instance names of a path with "*" as instance (empty when the
    // path is unknown); false when there is none.
    virtual bool GetCounterInstances(const std::string& path, std::vector<std::string>& instances) = 0;
    // Watches a path (all instances for "*"); false for an unknown path.
    virtual bool AddCounter(const std::string& path) = 0;
    // The latest value of one instance of a watched path; 0 when unknown or not yet sampled.
    // Callable from the UI thread at any time.
    virtual double ReadCounter(const std::string& path) const = 0;
};

}  // namespace quillon
