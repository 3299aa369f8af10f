/*
 * Keeps a bounded, mutex-guarded log of operations, dropping the oldest once the limit is passed.
 * Positions count all operations ever added, so a value from Mark() stays usable with the Since()
 * queries after trimming.
 */
#include "camsim/op_trace.h"

#include "win/clock.h"

namespace camsim {

void OpTrace::SetLimit(size_t limit) {
  std::lock_guard lock(mutex_);
  limit_ = limit;
  TrimLocked();
}

// Caller must hold mutex_. Counting each drop keeps dropped_ + ops_.size() unchanged by trimming.
void OpTrace::TrimLocked() {
  while (ops_.size() > limit_) {
    ops_.pop_front();
    ++dropped_;
  }
}

void OpTrace::Add(Op op) {
  op.time_ns = win::SteadyNs();
  std::lock_guard lock(mutex_);
  ops_.push_back(op);
  TrimLocked();
}

void OpTrace::ReplaceLastOfKind(const Op& op) {
  std::lock_guard lock(mutex_);
  for (auto it = ops_.rbegin(); it != ops_.rend(); ++it) {
    if (it->kind == op.kind) {
      // Keeps the original timestamp and position; with no entry of that kind, nothing changes.
      const uint64_t time_ns = it->time_ns;
      *it = op;
      it->time_ns = time_ns;
      return;
    }
  }
}

size_t OpTrace::Mark() const {
  std::lock_guard lock(mutex_);
  return dropped_ + ops_.size();
}

size_t OpTrace::Held() const {
  std::lock_guard lock(mutex_);
  return ops_.size();
}

std::vector<Op> OpTrace::Since(size_t mark) const {
  std::lock_guard lock(mutex_);
  // With dropped_ 10, mark 12 gives index 2; mark 7 has partly been trimmed away, so reading
  // starts at the oldest held entry.
  const size_t from = mark > dropped_ ? mark - dropped_ : 0;
  if (from >= ops_.size()) return {};
  return std::vector<Op>(ops_.begin() + std::ptrdiff_t(from), ops_.end());
}

std::vector<Op> OpTrace::Since(size_t mark, OpKind kind) const {
  std::vector<Op> out;
  // Filters a copy, so mutex_ is held only inside Since(mark).
  for (const Op& op : Since(mark)) {
    if (op.kind == kind) out.push_back(op);
  }
  return out;
}

std::vector<SpacedWrite> OpTrace::WritesSince(size_t mark, std::optional<Space> only) const {
  std::vector<SpacedWrite> out;
  for (const Op& op : Since(mark, OpKind::kRegisterWrite)) {
    // An empty only accepts writes from every space.
    if (!only || op.space == *only) out.emplace_back(op.space, op.address, op.value);
  }
  return out;
}

}  // namespace camsim
