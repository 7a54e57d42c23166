#pragma once
#include <cstdint>
#include <span>

#include "mtest/ps2/aux_link.h"

namespace mtest {

constexpr uint8_t SERVICE_OK = 0;
constexpr uint8_t SERVICE_FAILED = 0xFF;

// mtest's pointing-device services: 0-6 as the BIOS's INT 15h AH=C2h subfunctions, 8-15 the
// device commands the BIOS lacks.
class Ps2Services {
 public:
  explicit Ps2Services(AuxLink& link) : link_(link) {}

  // Slot 1 the service in, SERVICE_OK or SERVICE_FAILED out; slot 2 the parameter in, the
  // error code out on failure (the device ID for service 4); the results on success.
  void ps2_service(uint8_t& service, uint8_t& parameter, uint8_t& result_1, uint8_t& result_2,
                   uint8_t& result_3);

 private:
  int dispatch(uint8_t service, uint8_t& parameter, std::span<uint8_t, 3> results);
  int send(std::initializer_list<uint8_t> bytes);
  int send_marked(std::initializer_list<uint8_t> bytes);
  int polled(uint8_t command, std::span<uint8_t> results, bool acknowledged = true);
  int reset(std::span<uint8_t> results);
  int initialise(uint8_t package_size);
  int echo(uint8_t value, uint8_t& result);

  AuxLink& link_;
};

}  // namespace mtest
