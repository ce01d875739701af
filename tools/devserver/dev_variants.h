#pragma once
// Alternative sample documents an end-to-end run or a test can switch to (POST dev/variant): the
// signal-tag guides in another order with a tag of their own, and a strategy schema with a ninth
// indicator category.
namespace tavo::dev {

struct DevVariants {
    bool reorderedTagGuides = false;
    bool extraSchemaCategory = false;
};

} // namespace tavo::dev
