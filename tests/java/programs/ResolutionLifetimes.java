/*
 * Call sites and constants that the interpreter keeps across collector cycles, while the classes
 * they named die with their loader: each round loads Probe afresh in a loader of its own (its
 * string constant patched to the round's digit), calls it through the same sites, lets it and
 * its loader become unreachable and allocates until the collector has cleared them. The next
 * round's class, its pool and its methods, loaded as that sweep frees the last ones, may lie where
 * those lay; every site must answer with the new class's code and constants.
 */
import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.lang.ref.ReferenceQueue;
import java.lang.ref.WeakReference;

public class ResolutionLifetimes {
    public interface Valued {
        int value();

        String text();
    }

    public static class Probe implements Valued {
        private int calls;

        @Override
        public int value() {
            calls++;
            return text().charAt(6) - '0';
        }

        @Override
        public String text() {
            return "probe-0";
        }
    }

    static final String PROBE = "ResolutionLifetimes$Probe";

    // Defines Probe from the bytes given, everything else from the parent.
    static final class OneClassLoader extends ClassLoader {
        private final byte[] bytes;

        OneClassLoader(byte[] bytes) {
            super(ResolutionLifetimes.class.getClassLoader());
            this.bytes = bytes;
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            if (!name.equals(PROBE)) return super.loadClass(name, resolve);
            synchronized (getClassLoadingLock(name)) {
                Class<?> c = findLoadedClass(name);
                return c != null ? c : defineClass(name, bytes, 0, bytes.length);
            }
        }
    }

    static Object sink;

    static byte[] probeBytes() throws Exception {
        try (InputStream in = ResolutionLifetimes.class.getResourceAsStream(PROBE + ".class")) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[4096];
            for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
            return out.toByteArray();
        }
    }

    // The bytes with the constant "probe-0" made "probe-<digit>".
    static byte[] patched(byte[] bytes, int digit) {
        byte[] copy = bytes.clone();
        byte[] from = "probe-0".getBytes();
        for (int i = 0; i + from.length <= copy.length; i++) {
            int j = 0;
            while (j < from.length && copy[i + j] == from[j]) j++;
            if (j == from.length) copy[i + from.length - 1] = (byte) ('0' + digit);
        }
        return copy;
    }

    // The sites: an interface call, a type check and a cast of the round's object.
    static int callSites(Object o) {
        int sum = 0;
        for (int i = 0; i < 200; i++) {
            if (o instanceof Valued) sum += ((Valued) o).value();
        }
        return sum;
    }

    static String textSite(Valued v) {
        return v.text();
    }

    static final ReferenceQueue<Object> cleared = new ReferenceQueue<Object>();

    // Allocates until the reference is queued (a collector that unloads classes only in full
    // collections is asked for one). The referent is never read: a read would keep it.
    static void collectorPasses(WeakReference<?> ref) {
        long n = 0;
        while (cleared.poll() != ref) {
            sink = new Object[4];
            if (++n % 2000000 == 0) System.gc();
        }
        sink = null;
    }

    static WeakReference<Object> round(byte[] bytes, int digit) throws Exception {
        Class<?> c = new OneClassLoader(patched(bytes, digit)).loadClass(PROBE);
        Object o = c.newInstance();
        int sum = callSites(o);
        System.out.println("round " + digit + ": " + sum + " " + textSite((Valued) o));
        return new WeakReference<Object>(c, cleared);
    }

    public static void main(String[] args) throws Exception {
        byte[] bytes = probeBytes();
        for (int r = 0; r < 30; r++) collectorPasses(round(bytes, r % 10));
    }
}
