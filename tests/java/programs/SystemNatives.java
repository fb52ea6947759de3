/*
 * The VM's system natives: the standard properties of a Linux VM and its clocks.
 * Usage: SystemNatives            the Java SE 8 values and the clocks
 *        SystemNatives machine    the values that depend on the machine, to compare with java's
 */
import java.io.File;
import java.util.ArrayList;
import java.util.List;

public class SystemNatives {
    static final String[] MACHINE_PROPERTIES = {"file.separator", "path.separator",
        "line.separator", "os.name", "os.arch", "os.version", "sun.arch.data.model",
        "sun.cpu.endian", "java.io.tmpdir", "user.dir", "user.home", "user.name",
        "file.encoding", "sun.jnu.encoding", "user.language", "user.country"};

    static final String[] FIXED_PROPERTIES = {"file.separator", "path.separator",
        "line.separator", "os.arch", "sun.arch.data.model", "java.io.tmpdir",
        "java.specification.version", "java.specification.name", "java.specification.vendor",
        "java.vm.specification.version", "java.vm.specification.name",
        "java.vm.specification.vendor", "java.class.version"};

    static void print(String[] names) {
        for (String name : names) {
            String value = System.getProperty(name);
            System.out.println(name + "=[" + (value == null ? null : value.replace("\n", "\\n"))
                    + "]");
        }
    }

    public static void main(String[] args) throws Exception {
        if (args.length > 0 && args[0].equals("machine")) {
            print(MACHINE_PROPERTIES);
            System.out.println("HOME " + System.getenv("HOME") + " LC_ALL "
                    + System.getenv("LC_ALL"));
            return;
        }
        print(FIXED_PROPERTIES);
        for (String name : new String[] {"os.name", "os.version", "user.dir", "user.home",
                "user.name", "java.home", "sun.boot.library.path", "java.vm.version",
                "java.vm.name", "awt.toolkit", "java.awt.graphicsenv", "java.awt.printerjob"}) {
            String value = System.getProperty(name);
            System.out.println(name + (value != null && !value.isEmpty() ? " set" : " missing"));
        }
        System.out.println("user.dir absolute " + new File(System.getProperty("user.dir"))
                .isAbsolute());
        System.out.println("nanoTime monotonic in every thread " + nanoTimeMonotonic());
        System.out.println("nanoTime covers a sleep " + nanoTimeCoversSleep());
        System.out.println("currentTimeMillis near a new file's time " + millisNearFileTime());
    }

    // Each thread's readings never go back, and a reading after a join is not below any reading
    // the joined thread made.
    static boolean nanoTimeMonotonic() throws InterruptedException {
        final long[] last = new long[4];
        final boolean[] ok = new boolean[last.length];
        List<Thread> threads = new ArrayList<>();
        for (int i = 0; i < last.length; i++) {
            final int index = i;
            threads.add(new Thread(() -> {
                long previous = System.nanoTime();
                boolean monotonic = true;
                for (int n = 0; n < 20000; n++) {
                    long now = System.nanoTime();
                    monotonic &= now >= previous;
                    previous = now;
                }
                last[index] = previous;
                ok[index] = monotonic;
            }));
        }
        for (Thread t : threads) {
            t.start();
        }
        boolean result = true;
        for (int i = 0; i < last.length; i++) {
            threads.get(i).join();
            result &= ok[i] && System.nanoTime() >= last[i];
        }
        return result;
    }

    static boolean nanoTimeCoversSleep() throws InterruptedException {
        long start = System.nanoTime();
        Thread.sleep(30);
        return System.nanoTime() - start >= 30_000_000L;
    }

    // The file system stamps a new file with the kernel's wall clock.
    static boolean millisNearFileTime() throws Exception {
        File file = File.createTempFile("clock", ".tmp");
        try {
            long difference = Math.abs(file.lastModified() - System.currentTimeMillis());
            return difference < 5000;
        } finally {
            file.delete();
        }
    }
}
