/*
 * Allocation hooks and object sizes. The VM binds the natives by their position in the method
 * list (3, 8, 10): members keep their order.
 */
package com.orvel.tarvosa.lang;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;

public final class AllocationHandler {

    private AllocationHandler() {
    }

    /* Makes handler, a static method, run on thread's allocations; null removes it. */
    public static void setAllocationHandler(Thread thread, Method handler) {
        if (thread == null) {
            throw new NullPointerException("thread is null");
        }
        if (handler != null && !Modifier.isStatic(handler.getModifiers())) {
            throw new IllegalArgumentException("allocation handler must be static: " + handler);
        }
        setAllocationHandler0(thread, handler);
    }

    public static void clearAllocationHandler(Thread thread) {
        setAllocationHandler(thread, null);
    }

    private static native void setAllocationHandler0(Thread thread, Method handler);

    /* The bytes o occupies in the heap's blocks. */
    public static long getObjectSize(Object o) {
        return getObjectSize0(o);
    }

    /* The bytes of a and of every object its elements reference directly. */
    public static long getShallowArrayGraphSize(Object[] a) {
        long size = getObjectSize0(a);
        for (Object element : a) {
            if (element != null) {
                size += getObjectSize0(element);
            }
        }
        return size;
    }

    /* Runs fraction (0 to 1) of a collection cycle's work; true when a cycle completed. */
    public static boolean partialGC(double fraction) {
        if (!(fraction >= 0 && fraction <= 1)) {
            throw new IllegalArgumentException("fraction " + fraction + " not in [0, 1]");
        }
        return partialGC0(fraction);
    }

    /* A full cycle's work. */
    public static boolean fullGC() {
        return partialGC(1);
    }

    private static native long getObjectSize0(Object o);

    /* Bytes of the heap's block, the unit of getObjectSize. */
    public static int blockSize() {
        return com.orvel.tarvosa.realtime.LowLevelRTSJ.blockSize();
    }

    private static native boolean partialGC0(double fraction);
}
