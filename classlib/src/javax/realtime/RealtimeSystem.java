/*
 * Facts about the real-time system: byte order, the collector, the security manager and the
 * number of locks. Monitors are made as they are needed, so the number of locks has no limit;
 * the maximum is kept as a hint only and the VM does not count the locks in use.
 */
package javax.realtime;

import java.nio.ByteOrder;

public final class RealtimeSystem {
    public static final byte BIG_ENDIAN = 0;
    public static final byte LITTLE_ENDIAN = 1;
    public static final byte BYTE_ORDER =
            ByteOrder.nativeOrder() == ByteOrder.BIG_ENDIAN ? BIG_ENDIAN : LITTLE_ENDIAN;

    private static final RealtimeSecurity ALLOWING = new RealtimeSecurity();
    private static RealtimeSecurity security;
    private static int maximumLocks = Integer.MAX_VALUE;

    private RealtimeSystem() {
    }

    public static GarbageCollector currentGC() {
        return GarbageCollector.Incremental.INSTANCE;
    }

    /* -1: the number of locks in use is not counted. */
    public static int getConcurrentLocksUsed() {
        return -1;
    }

    public static synchronized int getMaximumConcurrentLocks() {
        return maximumLocks;
    }

    public static void setMaximumConcurrentLocks(int number) {
        setMaximumConcurrentLocks(number, false);
    }

    /* A hard limit would need the VM to count locks, which it does not. */
    public static synchronized void setMaximumConcurrentLocks(int number, boolean hard) {
        if (number <= 0) {
            throw new IllegalArgumentException("number of locks must be positive");
        }
        if (hard) {
            throw new UnsupportedOperationException("hard limit on locks not supported");
        }
        maximumLocks = number;
    }

    /* The installed security manager, or one that allows everything. */
    public static synchronized RealtimeSecurity getSecurityManager() {
        return security != null ? security : ALLOWING;
    }

    /* The installed security manager, or null: what the checks of other classes consult (the
     * allowing one may be out of reach of a no-heap thread). */
    static synchronized RealtimeSecurity installedSecurity() {
        return security;
    }

    /* Installs the security manager once. */
    public static synchronized void setSecurityManager(RealtimeSecurity manager) {
        if (manager == null) {
            throw new IllegalArgumentException("security manager is null");
        }
        if (security != null) {
            throw new SecurityException("real-time security manager already set");
        }
        security = manager;
    }
}
