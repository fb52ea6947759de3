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

    // Each primitive kind copied within one array, overlapping forwards and backwards, and into
    // another array, at counts around 1,024 bytes; the hash of every result.
    static String kinds(int n) {
        Object[] arrays = {new byte[n + 3], new char[n + 3], new short[n + 3], new int[n + 3],
            new float[n + 3], new long[n + 3], new double[n + 3], new boolean[n + 3]};
        int hash = 0;
        for (Object a : arrays) {
            int length = java.lang.reflect.Array.getLength(a);
            for (int i = 0; i < length; i++) {
                if (a instanceof boolean[]) ((boolean[]) a)[i] = i % 3 == 0;
                else java.lang.reflect.Array.set(a, i, a instanceof char[] ? (Object) (char) (i + 1)
                        : a instanceof byte[] ? (Object) (byte) (i + 1)
                        : a instanceof short[] ? (Object) (short) (i + 1) : (Object) (i + 1));
            }
            Object other = java.lang.reflect.Array.newInstance(a.getClass().getComponentType(), n + 3);
            String done = copy(a, 0, a, 3, n) + copy(a, 2, a, 0, n) + copy(a, 1, other, 2, n);
            hash = 31 * hash + done.hashCode() + java.util.Arrays.deepHashCode(new Object[] {a, other});
        }
        return Integer.toHexString(hash);
    }

    // Strings made from and copied into character arrays, around 512 characters.
    static String strings(int n) {
        char[] chars = new char[n + 2];
        for (int i = 0; i < chars.length; i++) chars[i] = (char) ('a' + i % 26);
        String s = new String(chars, 2, n);
        char[] into = new char[n + 4];
        s.getChars(0, n, into, 4);
        String joined = new StringBuilder(s).append(s, n / 2, n).append(into).toString();
        return Integer.toHexString(joined.hashCode()) + " " + new String(s).length();
    }

    public static void main(String[] args) {
        for (int n : new int[] {0, 1, 127, 128, 129, 255, 256, 257, 511, 512, 513, 2000}) {
            System.out.println(n + ": " + kinds(n) + " " + strings(n));
        }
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
