/*
 * One thread-table entry as ThreadPool reports it.
 */
package com.orvel.tarvosa.lang;

public final class ThreadAttributes {

    public final int nativePriority;
    public final int reserved;
    public final String description;
    public final int osThreadId;
    public final Thread thread;
    public final int basePriority;
    public final int osPriorityLevel;
    public final int state;

    public ThreadAttributes(int nativePriority, int reserved, String description, int osThreadId,
            Thread thread, int basePriority, int osPriorityLevel, int state) {
        this.nativePriority = nativePriority;
        this.reserved = reserved;
        this.description = description;
        this.osThreadId = osThreadId;
        this.thread = thread;
        this.basePriority = basePriority;
        this.osPriorityLevel = osPriorityLevel;
        this.state = state;
    }

    @Override
    public String toString() {
        return "thread " + (thread != null ? thread.getName() : "-") + " os id " + osThreadId
                + " priority " + basePriority + " native " + nativePriority + " level "
                + osPriorityLevel + " state 0x" + Integer.toHexString(state);
    }
}
