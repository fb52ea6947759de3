/*
 * System and Runtime: arraycopy's checks, identity hashes, properties, shutdown hooks and the
 * memory figures.
 */
public class SystemBehaviour {
    static String copy(Object src, int srcPos, Object dst, int dstPos, int n) {
        try {
            System.arraycopy(src, srcPos, dst, dstPos, n);
            return "ok";
        } catch (RuntimeException e) {
            return e.getClass().getSimpleName();
        }
    }

    public static void main(String[] args) {
        int[] ints = {1, 2, 3, 4, 5};
        System.out.println(copy(ints, 0, ints, 1, 4) + " " + java.util.Arrays.toString(ints));
        System.out.println(copy(ints, 5, ints, 0, 0) + " " + copy(ints, 6, ints, 0, 0) + " "
                + copy(null, 0, ints, 0, 1) + " " + copy(ints, 0, new long[5], 0, 1) + " "
                + copy("x", 0, ints, 0, 1));
        Object[] objects = new Object[3];
        System.out.println(copy(new String[] {"a", "b", "c"}, 0, objects, 0, 3) + " "
                + objects[2] + " " + copy(new Integer[] {1}, 0, new String[1], 0, 1));
        Object o = new Object();
        System.out.println((System.identityHashCode(o) == o.hashCode()) + " "
                + (System.identityHashCode(o) == System.identityHashCode(o)) + " "
                + System.identityHashCode(null));
        System.out.println(System.setProperty("behaviour.key", "v1") + " "
                + System.getProperty("behaviour.key") + " " + System.clearProperty("behaviour.key")
                + " " + System.getProperty("behaviour.key", "default"));
        try {
            System.getProperty("");
        } catch (IllegalArgumentException e) {
            System.out.println("empty key refused");
        }
        Runtime rt = Runtime.getRuntime();
        System.out.println((rt.freeMemory() > 0) + " " + (rt.totalMemory() >= rt.freeMemory())
                + " " + (rt.maxMemory() >= rt.totalMemory()) + " "
                + (rt.availableProcessors() >= 1));
        rt.addShutdownHook(new Thread(() -> System.out.println("hook ran")));
        System.out.println(System.getProperty("java.specification.version") + " "
                + System.lineSeparator().isEmpty());
    }
}
