// The host's data buffer: the groups of the last answer, read by name and index, and the
// installed options applied to the features that name them.
#pragma once

#include "host/api/bidi.h"
#include "host/bidi/device_data.h"

namespace host::bidi {

class DataBuffer : public BiDiDataBuffer {
 public:
  bool Get(UnicodeString& out, const std::string& group,
           const std::string& attribute) const override;
  bool GetIndexed(UnicodeString& out, const std::string& group, int index,
                  const std::string& attribute) const override;
  bool ApplyGroup(const std::string& group, const std::vector<std::string>& features,
                  int flag) override;

  void Replace(Groups groups) { groups_ = std::move(groups); }
  void Clear() { groups_.clear(); }
  const Groups& groups() const { return groups_; }

 private:
  Groups groups_;
};

// The feature property that ApplyGroup with flag 1 sets to 1: the value came from the device.
inline constexpr char kDeviceValueProperty[] = "DeviceValue";

}  // namespace host::bidi
