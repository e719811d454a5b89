#pragma once
// Every global allocation of the process that links counting_new.cpp is counted: the allocation
// guard and the allocation benchmark read the count around the frames they watch.
namespace tb::alloc_count {

long long total();  // operator new calls so far, of every form
// Called at each counted allocation (null: nothing), e.g. to record its call stack.
void set_hook(void (*hook)());

}  // namespace tb::alloc_count
