/*
 * Diagnostics past the Java I/O stack: console output without allocation, stacks, thread states
 * and times, heap statistics and reachability. The VM binds the natives by name and descriptor;
 * members keep the order of the VM's member numbers (1-44, 99).
 */
package com.orvel.tarvosa.lang;

import java.lang.reflect.Member;

/**
 * Diagnostics of the Tarvosa VM that bypass the Java I/O stack.
 *
 * <p>The print methods write to the standard error stream through one line buffer of the VM,
 * shared by all threads: a line goes out at its newline, when 256 characters are buffered, and at
 * the latest when the VM exits. Characters are cut to their low 8 bits.
 *
 * <p>Times are in <em>ticks</em>: nanoseconds of the system's monotonic clock, counted from an
 * arbitrary origin. They measure intervals; they are no time of day.
 *
 * <p>{@link #showReachability} and {@link #showReferencesToClass} follow references from the
 * VM's permanent roots only. Thread stacks are not roots of that walk: an object that only a
 * local variable holds is reported as not reachable.
 */
public final class Debug {

    // printf-style formats the console natives take: one conversion of the value's own type.
    private static final String CHAR = "%c";
    private static final String INT = "%d";
    private static final String INT_HEX = "%x";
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

    /** A line of the text after a time stamp: seconds (modulo 10,000) and microseconds. */
    public static void printTimeStamp(String s) {
        nativePrintWithTimeStamp(s);
        native_println();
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

    /** The monotonic clock now, in ticks. */
    public static long getRawHighPrecisionTime() {
        return nativeGetRawHighPrecisionTime();
    }

    /** Ticks the thread has run on the CPU; 0 for a thread that is not alive. */
    public static long getExecutionTime(Thread t) {
        return nativeGetExecutionTime(t);
    }

    /** Ticks since the thread started; 0 for a thread that is not alive. */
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

    /** Every thread's current method and whether it runs, waits or sleeps, one per line. */
    public static void dumpThreadStates() {
        int n = nativeGetThreadPoolSize();
        Thread[] threads = new Thread[n];
        Member[] members = new Member[n];
        int[] states = new int[n];
        fillMethodList(threads, members, states);
        for (int i = 0; i < n; i++) {
            if (threads[i] == null) {
                continue;
            }
            println(threads[i].getName() + ": " + (members[i] != null ? members[i].toString() : "-")
                    + " (" + STATES[states[i]] + ")");
        }
    }


    public static int getVMThreadId(Thread t) {
        return nativeGetVMThreadId(t);
    }

    public static int getThreadNativePriority(Thread t) {
        return nativeGetThreadNativePriority(t);
    }

    /**
     * Prints, for each instance of c, the chain of references by which it is reached from the
     * VM's permanent roots, and how many instances are reachable. Stacks are not roots here.
     */
    public static void showReachability(Class<?> c) {
        showReachability0(c);
    }

    /* The thread that owns o's monitor; null when none does. */
    public static Thread getOwner(Object o) {
        return nativeGetOwner(o);
    }

    /** Prints, for each instance of c, the objects and fields on its chain from the roots. */
    public static void showReferencesToClass(Class<?> c) {
        showReferencesToClass0(c);
    }

    public static void dumpHeapUse() {
        dumpHeapUse0();
    }

    /* Member 99: verifies c now. */
    public static native void verify(Class<?> c);

    /** The Member of one of the VM's method records; anything else is refused. */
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

    /** The monotonic clock at the VM's start, in ticks. */
    public static long getStartTime() {
        return nativeGetStartTime();
    }

    public static boolean traceEvent(int event, String text) {
        return nativeTraceEvent(event, text);
    }

    /* The VM's method records never leave this method: each becomes its Member at once. */
    private static void fillMethodList(Thread[] threads, Member[] members, int[] states) {
        Object[] records = new Object[members.length];
        nativeFillMethodList(threads, records, states);
        for (int i = 0; i < records.length; i++) {
            members[i] = records[i] != null ? nativeGetMember(records[i]) : null;
            records[i] = null;
        }
    }
}
