import java.io.File;
import java.lang.management.ClassLoadingMXBean;
import java.lang.management.GarbageCollectorMXBean;
import java.lang.management.ManagementFactory;
import java.lang.management.MemoryPoolMXBean;
import java.lang.management.MemoryType;
import java.lang.management.MemoryUsage;
import java.lang.management.OperatingSystemMXBean;
import java.lang.management.RuntimeMXBean;
import java.lang.management.ThreadInfo;
import java.lang.management.ThreadMXBean;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeSet;
import java.util.concurrent.CountDownLatch;
import javax.management.MBeanServer;
import javax.management.ObjectName;

/*
 * java.lang.management through the VM's management interface. Lines that begin with "vm:" show
 * what this VM supports and may differ on another VM; every other line is the same on any Java
 * VM given the options -Dmanagement.probe=yes -Xmx64m.
 */
public class Management {
    static final Object monitor = new Object();
    static final Object waitLock = new Object();
    static final CountDownLatch release = new CountDownLatch(1);

    public static void main(String[] args) throws Exception {
        runtime();
        threads();
        memory();
        collectors();
        others();
        server();
    }

    static void runtime() throws Exception {
        RuntimeMXBean rt = ManagementFactory.getRuntimeMXBean();
        String name = rt.getName();
        System.out.println("name is pid@host: " + name.matches("\\d+@.+"));
        String pid = new File("/proc/self").getCanonicalFile().getName();
        System.out.println("name starts with the process id: " + name.startsWith(pid + "@"));
        long up = rt.getUptime();
        Thread.sleep(30);
        System.out.println("uptime grows: " + (up >= 0 && rt.getUptime() > up));
        long start = rt.getStartTime();
        System.out.println("started before now: "
                + (start > 0 && start <= System.currentTimeMillis()));
        System.out.println("input arguments: " + rt.getInputArguments());
        System.out.println("vm name, vendor and version are the properties: "
                + (rt.getVmName().equals(System.getProperty("java.vm.name"))
                        && rt.getVmVendor().equals(System.getProperty("java.vm.vendor"))
                        && rt.getVmVersion().equals(System.getProperty("java.vm.version"))));
        System.out.println("class path is the property: "
                + rt.getClassPath().equals(System.getProperty("java.class.path")));
        System.out.println("system properties: management.probe="
                + rt.getSystemProperties().get("management.probe"));
    }

    static void blockedBody() {
        synchronized (monitor) {
            monitor.hashCode();
        }
    }

    static void waitingBody() {
        synchronized (waitLock) {
            try {
                waitLock.wait();
            } catch (InterruptedException e) {
                return;
            }
        }
    }

    static void parkedBody() {
        try {
            release.await();
        } catch (InterruptedException e) {
            return;
        }
    }

    static Thread start(String name, boolean daemon, Runnable body) {
        Thread t = new Thread(body, name);
        t.setDaemon(daemon);
        t.start();
        return t;
    }

    static void awaitState(Thread t, Thread.State state) throws InterruptedException {
        for (int i = 0; i < 2000 && t.getState() != state; i++) {
            Thread.sleep(5);
        }
    }

    // The first frame of this class, where the thread's own code stands.
    static String ownFrame(StackTraceElement[] trace) {
        for (StackTraceElement e : trace) {
            if (e.getClassName().equals("Management")) {
                return e.getClassName() + "." + e.getMethodName();
            }
        }
        return "none of " + trace.length + " frames";
    }

    static void describe(ThreadMXBean tm, Thread t) {
        ThreadInfo info = tm.getThreadInfo(t.getId(), Integer.MAX_VALUE);
        String lock = info.getLockInfo() == null ? "none" : info.getLockInfo().getClassName();
        System.out.println(info.getThreadName() + ": " + info.getThreadState() + ", lock " + lock
                + ", owner " + info.getLockOwnerName() + ", at " + ownFrame(info.getStackTrace())
                + ", suspended " + info.isSuspended() + ", in native " + info.isInNative());
    }

    static void threads() throws Exception {
        ThreadMXBean tm = ManagementFactory.getThreadMXBean();
        int count = tm.getThreadCount();
        int daemons = tm.getDaemonThreadCount();
        List<Thread> started = new ArrayList<>();
        Thread blocked;
        Thread waiting;
        synchronized (monitor) {
            blocked = start("blocked", false, Management::blockedBody);
            waiting = start("waiting", true, Management::waitingBody);
            started.add(blocked);
            started.add(waiting);
            for (int i = 0; i < 3; i++) {
                started.add(start("parked-" + i, i == 0, Management::parkedBody));
            }
            awaitState(blocked, Thread.State.BLOCKED);
            awaitState(waiting, Thread.State.WAITING);
            for (Thread t : started.subList(2, 5)) {
                awaitState(t, Thread.State.WAITING);
            }
            System.out.println("threads started: " + (tm.getThreadCount() - count));
            System.out.println("daemon threads started: " + (tm.getDaemonThreadCount() - daemons));
            System.out.println("peak at least the count: "
                    + (tm.getPeakThreadCount() >= tm.getThreadCount()));
            tm.resetPeakThreadCount();
            System.out.println("peak after reset is the count: "
                    + (tm.getPeakThreadCount() == tm.getThreadCount()));
            describe(tm, blocked);
            describe(tm, waiting);
            describe(tm, started.get(2));
            ThreadInfo self = tm.getThreadInfo(Thread.currentThread().getId(), 0);
            System.out.println("own info at depth 0: " + self.getThreadState() + ", "
                    + self.getStackTrace().length + " frames");
            TreeSet<String> dumped = new TreeSet<>();
            for (ThreadInfo info : tm.dumpAllThreads(false, false)) {
                if (started.contains(findThread(started, info.getThreadId()))) {
                    dumped.add(info.getThreadName() + "=" + info.getThreadState());
                }
            }
            System.out.println("dump: " + dumped);
            long[] all = tm.getAllThreadIds();
            System.out.println("all ids hold the started ones: " + holdsAll(all, started));
        }
        synchronized (waitLock) {
            waitLock.notifyAll();
        }
        release.countDown();
        for (Thread t : started) {
            t.join();
        }
        System.out.println("ended thread's info: " + tm.getThreadInfo(blocked.getId()));
    }

    static Thread findThread(List<Thread> threads, long id) {
        for (Thread t : threads) {
            if (t.getId() == id) {
                return t;
            }
        }
        return null;
    }

    static boolean holdsAll(long[] ids, List<Thread> threads) {
        for (Thread t : threads) {
            boolean found = false;
            for (long id : ids) {
                found |= id == t.getId();
            }
            if (!found) {
                return false;
            }
        }
        return true;
    }

    static byte[][] kept;

    static void memory() {
        MemoryUsage before = ManagementFactory.getMemoryMXBean().getHeapMemoryUsage();
        System.out.println("heap used <= committed <= max: " + ordered(before));
        kept = new byte[10][];
        for (int i = 0; i < kept.length; i++) {
            kept[i] = new byte[1 << 20];
        }
        MemoryUsage after = ManagementFactory.getMemoryMXBean().getHeapMemoryUsage();
        System.out.println("heap used grows after allocating 10 MB: "
                + (after.getUsed() > before.getUsed()) + ", still ordered: " + ordered(after));
        List<String> pools = new ArrayList<>();
        boolean peaks = true;
        for (MemoryPoolMXBean pool : ManagementFactory.getMemoryPoolMXBeans()) {
            if (pool.getType() != MemoryType.HEAP) {
                continue;
            }
            pools.add(pool.getName());
            MemoryUsage usage = pool.getUsage();
            peaks &= ordered(usage) && pool.getPeakUsage().getUsed() >= 0
                    && pool.getCollectionUsage() != null
                    && pool.getMemoryManagerNames().length > 0;
        }
        System.out.println("heap pools report usage, peak and collection usage: "
                + (!pools.isEmpty() && peaks));
        System.out.println("vm: heap pools " + pools);
    }

    static boolean ordered(MemoryUsage u) {
        return u.getUsed() >= 0 && u.getUsed() <= u.getCommitted()
                && (u.getMax() < 0 || u.getCommitted() <= u.getMax());
    }

    static long collections() {
        long n = 0;
        for (GarbageCollectorMXBean gc : ManagementFactory.getGarbageCollectorMXBeans()) {
            n += gc.getCollectionCount();
        }
        return n;
    }

    static void collectors() {
        long before = collections();
        kept = null;
        System.gc();
        System.out.println("collection count grows after System.gc(): " + (collections() > before));
        List<String> names = new ArrayList<>();
        boolean timesKnown = true;
        for (GarbageCollectorMXBean gc : ManagementFactory.getGarbageCollectorMXBeans()) {
            names.add(gc.getName() + " " + java.util.Arrays.toString(gc.getMemoryPoolNames()));
            timesKnown &= gc.getCollectionTime() >= 0;
        }
        System.out.println("collection times known: " + timesKnown);
        System.out.println("vm: collectors " + names);
    }

    static String attempt(java.util.concurrent.Callable<Object> call) {
        try {
            return String.valueOf(call.call());
        } catch (Exception e) {
            return e.getClass().getSimpleName() + ": " + e.getMessage();
        }
    }

    static void others() {
        ClassLoadingMXBean cl = ManagementFactory.getClassLoadingMXBean();
        System.out.println("class loading verbose: " + cl.isVerbose());
        System.out.println("vm: loaded classes: "
                + attempt(() -> cl.getLoadedClassCount() > 0));
        OperatingSystemMXBean os = ManagementFactory.getOperatingSystemMXBean();
        System.out.println("processors: " + (os.getAvailableProcessors()
                == Runtime.getRuntime().availableProcessors()));
        System.out.println("os arch and name are the properties: "
                + (os.getArch().equals(System.getProperty("os.arch"))
                        && os.getName().equals(System.getProperty("os.name"))));
        com.sun.management.OperatingSystemMXBean unix = (com.sun.management.OperatingSystemMXBean) os;
        System.out.println("physical memory known: " + (unix.getTotalPhysicalMemorySize() > 0));
        ThreadMXBean tm = ManagementFactory.getThreadMXBean();
        System.out.println("vm: thread cpu time supported: " + tm.isThreadCpuTimeSupported());
        System.out.println("vm: contention monitoring supported: "
                + tm.isThreadContentionMonitoringSupported());
        System.out.println("vm: synchronizer usage supported: " + tm.isSynchronizerUsageSupported());
        System.out.println("vm: compilation time monitoring supported: "
                + ManagementFactory.getCompilationMXBean().isCompilationTimeMonitoringSupported());
        System.out.println("vm: total started threads: "
                + attempt(() -> tm.getTotalStartedThreadCount() > 0));
        System.out.println("vm: deadlocked threads: " + attempt(() -> tm.findDeadlockedThreads()));
    }

    static void server() throws Exception {
        MBeanServer server = ManagementFactory.getPlatformMBeanServer();
        TreeSet<String> names = new TreeSet<>();
        for (ObjectName name : server.queryNames(new ObjectName("java.lang:type=*"), null)) {
            names.add(name.getCanonicalName());
        }
        System.out.println("platform beans: " + names);
        Object threads = server.getAttribute(new ObjectName("java.lang:type=Threading"),
                "ThreadCount");
        System.out.println("thread count through the server: " + ((Integer) threads > 0));
        System.out.println("collector beans registered: " + !server.queryNames(
                new ObjectName("java.lang:type=GarbageCollector,*"), null).isEmpty());
    }
}
