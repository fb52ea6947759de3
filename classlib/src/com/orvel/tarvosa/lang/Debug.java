/*
 * Diagnostics past the Java I/O stack: console output without allocation, stacks, thread states
 * and times, heap statistics and reachability. The VM binds the natives by their position in the
 * method list (1-44, 99): members keep their order.
 */
package com.orvel.tarvosa.lang;

import java.lang.reflect.Member;

public final class Debug {

    // printf-style formats the console natives take.
    private static final String CHAR = "%c";
    private static final String INT = "%ld";
    private static final String INT_HEX = "%lx";
    private static final String LONG = "%lld";
    private static final String LONG_HEX = "%llx";
    private static final String FLOATING = "%f";

    // What nativeFillMethodList stores as a thread's state.
    private static final String[] STATES = {"running", "waiting", "sleeping"};

    /* Member 0. */
    private Debug() {
    }

    /* Members 1-44: the VM's natives. */
    private static native void native_print(String s);
    private static native void native_println();
    private static native void native_print(String format, int value);
    private static native void native_print(String format, long value);
    private static native void native_print(String format, float value);
    private static native void native_print(String format, double value);
    private static native void native_print(char[] chars, int offset, int count);
    private static native void native_setDebugLevel(int level);
    private static native int native_getDebugLevel();
    private static native void native_setDebugGroups(String groups);
    private static native void native_printDebugGroups();
    private static native void nativePrintWithTimeStamp(String s);
    private static native void nativePrintStackTrace(Throwable t);
    private static native void nativeDumpStack();
    private static native void nativeDumpStackOf(Thread t);
    private static native void nativeDumpNativeStack();
    private static native void nativeDumpProfile(String file);
    private static native void nativeDumpProfileViaNet(int port);
    private static native void nativeResetProfile();
    private static native long nativeGetRawHighPrecisionTime();
    private static native long nativeGetExecutionTime(Thread t);
    private static native long nativeGetTotalExecutionTime(Thread t);
    private static native long nativeGetGarbageCollectionTime(Thread t);
    private static native long nativeGetInterpreterTime(Thread t);
    private static native long nativeGetMaxFreeRangeSize();
    private static native int nativeGetNumberOfFreeRanges();
    private static native int nativeGetFreeRangeStats(int[] histogram);
    private static native int nativeGetNumberOfBlocks();
    private static native void nativeForceTreeArrays(boolean on);
    private static native int nativeGetArrayDepth(Object array);
    private static native int nativeGetThreadPoolSize();
    private static native void nativeFillMethodList(Thread[] threads, Object[] methods,
            int[] states);
    private static native Member nativeGetMember(Object method);
    private static native int nativeGetVMThreadId(Thread t);
    private static native int nativeGetSystemThreadId(Thread t);
    private static native long nativeGetThread(Thread t);
    private static native int nativeGetThreadNativePriority(Thread t);
    private static native void showReachability0(Class<?> c);
    private static native Thread nativeGetOwner(Object o);
    private static native void showReferencesToClass0(Class<?> c);
    private static native void dumpHeapUse0();
    private static native void nativePrintTracedAllocs();
    private static native long nativeGetStartTime();
    private static native boolean nativeTraceEvent(int event, String text);

    /* Members 45-98. */
    public static void print(String s) {
        native_print(s);
    }

    public static void println(String s) {
        native_print(s);
        native_println();
    }

    public static void println() {
        native_println();
    }

    public static void print(int i) {
        native_print(INT, i);
    }

    public static void println(int i) {
        print(i);
        native_println();
    }

    public static void print(long l) {
        native_print(LONG, l);
    }

    public static void println(long l) {
        print(l);
        native_println();
    }

    public static void printhex(int i) {
        native_print(INT_HEX, i);
    }

    public static void printlnhex(int i) {
        printhex(i);
        native_println();
    }

    public static void printhex(long l) {
        native_print(LONG_HEX, l);
    }

    public static void printlnhex(long l) {
        printhex(l);
        native_println();
    }

    public static void print(float f) {
        native_print(FLOATING, f);
    }

    public static void println(float f) {
        print(f);
        native_println();
    }

    public static void print(double d) {
        native_print(FLOATING, d);
    }

    public static void println(double d) {
        print(d);
        native_println();
    }

    public static void print(char c) {
        native_print(CHAR, (int) c);
    }

    public static void println(char c) {
        print(c);
        native_println();
    }

    public static void print(boolean b) {
        native_print(b ? "true" : "false");
    }

    public static void println(boolean b) {
        print(b);
        native_println();
    }

    public static void print(char[] chars) {
        native_print(chars, 0, chars.length);
    }

    public static void println(char[] chars) {
        print(chars);
        native_println();
    }

    public static void print(Object o) {
        native_print(String.valueOf(o));
    }

    public static void println(Object o) {
        print(o);
        native_println();
    }

    /* The text after a time stamp, as one line. */
    public static void printTimeStamp(String s) {
        nativePrintWithTimeStamp(s);
    }

    public static void printStackTrace(Throwable t) {
        nativePrintStackTrace(t);
    }

    public static void dumpStack() {
        nativeDumpStack();
    }

    public static void dumpStack(Thread t) {
        if (t == null) {
            throw new NullPointerException("thread is null");
        }
        nativeDumpStackOf(t);
    }

    public static void dumpAllStacks() {
        nativeDumpStackOf(null);
    }

    public static void dumpNativeStack() {
        nativeDumpNativeStack();
    }

    public static void setDebugLevel(int level) {
        native_setDebugLevel(level);
    }

    public static int getDebugLevel() {
        return native_getDebugLevel();
    }

    public static void setDebugGroups(String groups) {
        native_setDebugGroups(groups);
    }

    public static void printDebugGroups() {
        native_printDebugGroups();
    }

    public static void dumpProfile(String file) {
        nativeDumpProfile(file);
    }

    public static void dumpProfileViaNet(int port) {
        nativeDumpProfileViaNet(port);
    }

    public static void resetProfile() {
        nativeResetProfile();
    }

    /* Ticks of the platform's high-resolution counter. */
    public static long getRawHighPrecisionTime() {
        return nativeGetRawHighPrecisionTime();
    }

    public static long getExecutionTime(Thread t) {
        return nativeGetExecutionTime(t);
    }

    public static long getTotalExecutionTime(Thread t) {
        return nativeGetTotalExecutionTime(t);
    }

    public static long getGarbageCollectionTime(Thread t) {
        return nativeGetGarbageCollectionTime(t);
    }

    public static long getInterpreterTime(Thread t) {
        return nativeGetInterpreterTime(t);
    }

    public static long getMaxFreeRangeSize() {
        return nativeGetMaxFreeRangeSize();
    }

    public static int getNumberOfFreeRanges() {
        return nativeGetNumberOfFreeRanges();
    }

    /* The number of free ranges; histogram, when given, receives their sizes by class. */
    public static int getFreeRangeStats(int[] histogram) {
        return nativeGetFreeRangeStats(histogram);
    }

    public static int getNumberOfBlocks() {
        return nativeGetNumberOfBlocks();
    }

    public static void forceTreeArrays(boolean on) {
        nativeForceTreeArrays(on);
    }

    public static int getArrayDepth(Object array) {
        return nativeGetArrayDepth(array);
    }

    /* Every thread's current method and whether it runs, waits or sleeps, one per line. */
    public static void dumpThreadStates() {
        int n = nativeGetThreadPoolSize();
        Thread[] threads = new Thread[n];
        Object[] methods = new Object[n];
        int[] states = new int[n];
        nativeFillMethodList(threads, methods, states);
        for (int i = 0; i < n; i++) {
            if (threads[i] == null) {
                continue;
            }
            Member m = methods[i] != null ? nativeGetMember(methods[i]) : null;
            println(threads[i].getName() + ": " + (m != null ? m.toString() : "-") + " ("
                    + STATES[states[i]] + ")");
        }
    }

    public static int getVMThreadId(Thread t) {
        return nativeGetVMThreadId(t);
    }

    public static int getThreadNativePriority(Thread t) {
        return nativeGetThreadNativePriority(t);
    }

    /* Prints how each instance of c is reached from the roots. */
    public static void showReachability(Class<?> c) {
        showReachability0(c);
    }

    /* The thread that owns o's monitor; null when none does. */
    public static Thread getOwner(Object o) {
        return nativeGetOwner(o);
    }

    public static void showReferencesToClass(Class<?> c) {
        showReferencesToClass0(c);
    }

    public static void dumpHeapUse() {
        dumpHeapUse0();
    }

    /* Member 99: verifies c now. */
    public static native void verify(Class<?> c);

    public static Member getMember(Object method) {
        return nativeGetMember(method);
    }

    public static int getSystemThreadId(Thread t) {
        return nativeGetSystemThreadId(t);
    }

    /* The address of the thread's VM record; 0 for a thread without one. */
    public static long getThreadAddress(Thread t) {
        return nativeGetThread(t);
    }

    public static void printTracedAllocs() {
        nativePrintTracedAllocs();
    }

    /* The high-resolution time of the VM's start, in nanoseconds. */
    public static long getStartTime() {
        return nativeGetStartTime();
    }

    public static boolean traceEvent(int event, String text) {
        return nativeTraceEvent(event, text);
    }
}
