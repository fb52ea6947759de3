/*
 * A snapshot of the VM's thread table. The VM binds the natives by their position in the method
 * list (12, 13): members keep their order.
 */
package com.orvel.tarvosa.lang;

public final class ThreadPool {

    // The eight parallel arrays nativeGetThreadPool fills, in ThreadAttributes' order.
    private static final int COLUMNS = 8;

    private final Object[] columns = new Object[COLUMNS];
    private final int count;

    public ThreadPool() {
        count = nativeGetThreadPool(columns);
    }

    public int size() {
        return count;
    }

    public ThreadAttributes get(int i) {
        if (i < 0 || i >= count) {
            throw new IndexOutOfBoundsException("entry " + i + " of " + count);
        }
        return new ThreadAttributes(getNativePriority(i), ints(1)[i], strings()[i],
                getOsThreadId(i), getThread(i), getBasePriority(i), getOsPriorityLevel(i),
                getState(i));
    }

    public ThreadAttributes[] toArray() {
        ThreadAttributes[] all = new ThreadAttributes[count];
        for (int i = 0; i < count; i++) {
            all[i] = get(i);
        }
        return all;
    }

    public int getNativePriority(int i) {
        return ints(0)[i];
    }

    public int getOsThreadId(int i) {
        return ints(3)[i];
    }

    public Thread getThread(int i) {
        return ((Thread[]) columns[4])[i];
    }

    public int getBasePriority(int i) {
        return ints(5)[i];
    }

    public int getOsPriorityLevel(int i) {
        return ints(6)[i];
    }

    public int getState(int i) {
        return ints(7)[i];
    }

    private int[] ints(int column) {
        return (int[]) columns[column];
    }

    private String[] strings() {
        return (String[]) columns[2];
    }

    private static native int nativeGetThreadPool(Object[] columns);

    public static native int nativeGetMaxNumThreads();
}
