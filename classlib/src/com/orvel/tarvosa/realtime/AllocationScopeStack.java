/*
 * The current thread's stack of allocation areas (Thread.scopeStack and scopeStackTop); its top
 * is where the thread allocates. The VM binds the natives by their position in the method list
 * (1, 2, 8-10): members keep their order.
 */
package com.orvel.tarvosa.realtime;

import javax.realtime.MemoryArea;

public final class AllocationScopeStack {

    private AllocationScopeStack() {
    }

    public static native int getDepth();

    /* Cuts the stack back to depth entries; answers the depth it had. */
    private static native int reset(int depth);

    /* Makes area the current allocation area; answers it. */
    public static MemoryArea push(MemoryArea area) {
        if (area == null) {
            throw new NullPointerException("area is null");
        }
        return push0(area);
    }

    /* Leaves area, which must be the current allocation area. */
    public static MemoryArea pop(MemoryArea area) {
        if (area == null) {
            throw new NullPointerException("area is null");
        }
        return pop0(area);
    }

    public static MemoryArea getOuter(int i) {
        if (i < 0 || i >= getDepth()) {
            throw new IndexOutOfBoundsException("area " + i + " of " + getDepth());
        }
        return getOuter0(i);
    }

    /* The current allocation area; null for the heap. */
    public static MemoryArea getCurrent() {
        int depth = getDepth();
        return depth == 0 ? null : getOuter0(depth - 1);
    }

    public static void truncate(int depth) {
        if (depth < 0 || depth > getDepth()) {
            throw new IllegalArgumentException("depth " + depth + " of " + getDepth());
        }
        reset(depth);
    }

    private static native MemoryArea getOuter0(int i);

    private static native MemoryArea pop0(MemoryArea area);

    private static native MemoryArea push0(MemoryArea area);
}
