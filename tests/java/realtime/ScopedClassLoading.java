import java.io.File;
import java.lang.reflect.Field;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.Arrays;
import java.util.Map;
import javax.realtime.StackedMemory;

// A class that first names classes inside a scope: its loader records each one it is asked for
// (the boot classes as their initiating loader) and keeps each name in its lock map, while the
// scope is the allocation area. Both must hold once the scope is left and its room reused.
public class ScopedClassLoading {
    // Loaded by a loader of its own, whose table starts empty and so grows in the scope.
    public static final class Worker implements Cloneable, Runnable {
        public static int sum;
        int id = 3;

        public Worker clone() {
            try {
                return (Worker) super.clone();
            } catch (CloneNotSupportedException e) {
                throw new AssertionError(e);
            }
        }

        // Each term names a class for the first time and adds 1.
        public void run() {
            sum = clone().id - 2 + Math.abs(-1) + StrictMath.abs(-1) + Integer.bitCount(1)
                    + Long.bitCount(1L) + Short.toUnsignedInt((short) 1)
                    + Byte.toUnsignedInt((byte) 1) + (Character.isDigit('1') ? 1 : 0)
                    + (Boolean.logicalAnd(true, true) ? 1 : 0) + (Double.isNaN(0.0) ? 0 : 1)
                    + (Float.isNaN(0f) ? 0 : 1) + java.util.Objects.hashCode(null) + 1
                    + Arrays.hashCode((int[]) null) + 1
                    + java.util.Collections.emptyList().size() + 1
                    + java.util.Objects.compare(1, 1, java.util.Comparator.naturalOrder()) + 1
                    + (int) java.util.concurrent.TimeUnit.SECONDS.toSeconds(1L)
                    + java.lang.reflect.Modifier.toString(0).length() + 1;
        }
    }

    static final StackedMemory scope = new StackedMemory(64 * 1024);

    public static void main(String[] args) throws Exception {
        URL[] path = {new File(System.getProperty("java.class.path")).toURI().toURL()};
        URLClassLoader loader = new URLClassLoader(path, null);
        Class<?> worker = Class.forName("ScopedClassLoading$Worker", true, loader);
        scope.enter((Runnable) worker.newInstance());
        // The scope's room written over.
        scope.enter(() -> {
            try {
                while (true) Arrays.fill(new int[6], 2);
            } catch (OutOfMemoryError e) {
                // full
            }
        });
        String[] named = {"ScopedClassLoading$Worker", "java.lang.Math", "java.lang.StrictMath",
            "java.lang.Integer", "java.lang.Long", "java.lang.Short", "java.lang.Byte",
            "java.lang.Character", "java.lang.Boolean", "java.lang.Double", "java.lang.Float",
            "java.util.Objects", "java.util.Arrays", "java.util.Collections",
            "java.util.Comparator", "java.util.concurrent.TimeUnit", "java.lang.reflect.Modifier"};
        int found = 0;
        for (String name : named) {
            ClassLoader definer = name.startsWith("java.") ? null : loader;
            if (Class.forName(name, false, loader) == Class.forName(name, false, definer)) found++;
        }
        // The loader keeps each name it was asked for as a key of its lock map.
        Field locks = ClassLoader.class.getDeclaredField("parallelLockMap");
        locks.setAccessible(true);
        int kept = 0;
        for (Object key : ((Map<?, ?>) locks.get(loader)).keySet()) {
            if (key instanceof String && Arrays.asList(named).contains(key)) kept++;
        }
        System.out.println("terms run in the scope: " + worker.getField("sum").getInt(null)
                + "; classes found again: " + found + " of " + named.length
                + "; names kept by the loader: " + kept);
    }
}
