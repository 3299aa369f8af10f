/*
 * Turns one queued bulk read into a blocking call, with the read's record on the function's own
 * stack; every return after a successful submit therefore comes after done.
 */
#include "usb/usb_pipe_read.h"

namespace usb {

uint32_t ReadPipeThroughBulkRead(Device& device, uint8_t in_pipe, uint8_t* data, uint32_t length,
                                 win::Event* cancel, uint32_t timeout_ms, uint32_t* transferred) {
  if (transferred != nullptr) *transferred = 0;
  BulkRead read(data, length);
  const uint32_t submitted = device.SubmitBulkRead(in_pipe, read);
  if (submitted != 0) return submitted;
  const uint32_t wait_ms = timeout_ms == 0 ? INFINITE : timeout_ms;
  uint32_t outcome = 0;
  // The read's event comes first in the list, so WAIT_OBJECT_0 means the read has ended in both
  // forms.
  const uint32_t w = cancel != nullptr ? win::WaitForMultiple({&read.done, cancel}, false, wait_ms)
                                       : read.done.Wait(wait_ms);
  if (w == WAIT_OBJECT_0) {
    outcome = read.error;
  } else {
    // Chosen before the abort, whose own ERROR_OPERATION_ABORTED in read.error would hide a
    // time-out.
    outcome = w == WAIT_TIMEOUT ? ERROR_SEM_TIMEOUT : ERROR_OPERATION_ABORTED;
    device.AbortPipe(in_pipe);
    // The read must be over before its record leaves this frame.
    read.done.Wait(INFINITE);
    if (read.error == 0) outcome = 0;  // it completed before the abort took hold
  }
  if (outcome == 0 && transferred != nullptr) *transferred = read.bytes;
  return outcome;
}

}  // namespace usb
