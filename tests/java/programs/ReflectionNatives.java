/*
 * Reflection through the VM's natives: classes by name, declared methods, invocation with boxed
 * and widened arguments, the exceptions of invoked code, construction, fields of every primitive
 * type with their conversion rules, and arrays of every element kind.
 */
import java.lang.reflect.Array;
import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public class ReflectionNatives {
    public static class Holder {
        public boolean z = true;
        public byte b = 1;
        public char c = 'c';
        public short s = 2;
        public int i = 3;
        public long j = 4;
        public float f = 5.5f;
        public double d = 6.25;
        public Object o = "object";
        public static int counter = 10;
        public final int fixed = 1;
        public static final String CONSTANT = "constant";
        public String text;

        public Holder() {
        }

        public Holder(String text, int i) {
            if (i < 0) {
                throw new IllegalStateException("negative " + i);
            }
            this.text = text;
            this.i = i;
        }

        public static long sum(byte b, short s, char c, int i, long j) {
            return b + s + c + i + j;
        }

        public double mix(float f, double d, boolean z) {
            return z ? f + d : f - d;
        }

        public char next(char c) {
            return (char) (c + 1);
        }

        public void fail(String message) throws Exception {
            throw new java.io.IOException(message);
        }

        public Integer boxed(Integer value) {
            return value == null ? -1 : value * 2;
        }

        private String secret() {
            return "secret of " + text;
        }

        public int[] array(int n) {
            return new int[n];
        }
    }

    abstract static class Shape {
    }

    static class Lazy {
        static int value = initialise("Lazy");

        static int twice() {
            return 2 * value;
        }
    }

    static class Broken {
        static int value = Integer.parseInt("broken");

        static int get() {
            return value;
        }
    }

    static int initialise(String name) {
        System.out.println("initialising " + name);
        return 21;
    }

    interface Named {
        default String name() {
            return "named " + getClass().getSimpleName();
        }
    }

    static class Plain implements Named {
    }

    static String run(Action action) {
        try {
            return String.valueOf(action.run());
        } catch (InvocationTargetException e) {
            return "InvocationTargetException(" + e.getCause() + ")";
        } catch (Exception | Error e) {
            return e.getClass().getSimpleName();
        }
    }

    // The default char is not printable.
    static Object show(Object value) {
        return value instanceof Character ? "\\u" + (int) (Character) value : value;
    }

    interface Action {
        Object run() throws Exception;
    }

    public static void main(String[] args) throws Exception {
        forName();
        initialisation();
        invoke();
        construct();
        fields();
        arrays();
    }

    static void forName() throws Exception {
        Class<?> holder = Class.forName("ReflectionNatives$Holder");
        System.out.println(holder.getName() + " " + (holder == Holder.class) + " "
                + Class.forName("[Ljava.lang.String;").getSimpleName() + " "
                + Class.forName("[[D").getName() + " "
                + Class.forName("java.lang.Thread", false, null).getName());
        for (String name : new String[] {"int", "ReflectionNatives.Holder", "[I", "[I;",
                "[Lno.Such;", "java/lang/String", "[Ljava/lang/String;", "[Ljava.lang.String",
                "[V", "[[", ""}) {
            System.out.println("forName " + name + " " + run(() -> Class.forName(name)));
        }
        List<String> names = new ArrayList<>();
        for (Method m : holder.getDeclaredMethods()) {
            names.add(m.getName() + Arrays.toString(m.getParameterTypes()));
        }
        names.sort(null);
        System.out.println(names);
    }

    // Reflection initialises a class on first use, not when it only looks the class up.
    static void initialisation() throws Exception {
        Class<?> lazy = Class.forName("ReflectionNatives$Lazy", false,
                ReflectionNatives.class.getClassLoader());
        System.out.println("looked up " + lazy.getSimpleName());
        System.out.println("invoked " + lazy.getDeclaredMethod("twice").invoke(null));
        Class<?> broken = Class.forName("ReflectionNatives$Broken", false,
                ReflectionNatives.class.getClassLoader());
        System.out.println("broken " + run(() -> broken.getDeclaredMethod("get").invoke(null))
                + " " + run(() -> broken.getDeclaredField("value").get(null)) + " "
                + run(() -> Class.forName("ReflectionNatives$Broken")) + " "
                + Named.class.getMethod("name").invoke(new Plain()));
    }

    static void invoke() throws Exception {
        Holder h = new Holder("h", 1);
        Method sum = Holder.class.getMethod("sum", byte.class, short.class, char.class, int.class,
                long.class);
        Method mix = Holder.class.getMethod("mix", float.class, double.class, boolean.class);
        Method next = Holder.class.getMethod("next", char.class);
        Method fail = Holder.class.getMethod("fail", String.class);
        Method boxed = Holder.class.getMethod("boxed", Integer.class);
        Method secret = Holder.class.getDeclaredMethod("secret");
        Method array = Holder.class.getMethod("array", int.class);
        Method hash = Object.class.getMethod("toString");
        Object[][] cases = {
            {sum, null, new Object[] {(byte) 1, (short) 2, 'a', 4, 5L}},
            {sum, h, new Object[] {(byte) 1, (byte) 2, 'a', (short) 4, 5}},
            {sum, null, new Object[] {(byte) 1, (short) 2, 'a', 4L, 5L}},
            {sum, null, new Object[] {(byte) 1, (short) 2, 'a', 4}},
            {mix, h, new Object[] {1.5f, 2, true}},
            {mix, h, new Object[] {1, 2.5, false}},
            {mix, h, new Object[] {1.5f, 2.5, null}},
            {mix, null, new Object[] {1.5f, 2.5, true}},
            {mix, "not a holder", new Object[] {1.5f, 2.5, true}},
            {next, h, new Object[] {'y'}},
            {next, h, new Object[] {(byte) 1}},
            {fail, h, new Object[] {"disk"}},
            {boxed, h, new Object[] {21}},
            {boxed, h, new Object[] {null}},
            {boxed, h, new Object[] {(short) 2}},
            {secret, h, new Object[0]},
            {array, h, new Object[] {-1}},
            {hash, 7, new Object[0]},
        };
        for (Object[] c : cases) {
            Method m = (Method) c[0];
            System.out.println("invoke " + m.getName() + " " + run(() -> m.invoke(c[1],
                    (Object[]) c[2])));
        }
        secret.setAccessible(true);
        System.out.println("invoke accessible secret " + secret.invoke(h) + " "
                + mix.invoke(h, 1.5f, 2.5, true).getClass().getSimpleName());
    }

    static void construct() throws Exception {
        Constructor<Holder> two = Holder.class.getConstructor(String.class, int.class);
        Constructor<Shape> shape = Shape.class.getDeclaredConstructor();
        System.out.println("new " + run(() -> two.newInstance("made", 'A').text) + " "
                + run(() -> two.newInstance("made", (short) 5).i) + " "
                + run(() -> two.newInstance("bad", -1)) + " "
                + run(() -> two.newInstance("few")) + " "
                + run(() -> two.newInstance(1, 2)) + " "
                + run(() -> shape.newInstance()) + " "
                + run(() -> Holder.class.newInstance().o) + " "
                + run(() -> Integer.class.getConstructor(int.class).newInstance(12)));
    }

    static void fields() throws Exception {
        Holder h = new Holder();
        String[] names = {"z", "b", "c", "s", "i", "j", "f", "d", "o"};
        for (String name : names) {
            Field field = Holder.class.getField(name);
            System.out.println("get " + name + " " + field.get(h) + " "
                    + run(() -> field.getInt(h)) + " " + run(() -> field.getLong(h)) + " "
                    + run(() -> field.getDouble(h)) + " " + run(() -> field.getBoolean(h)) + " "
                    + run(() -> field.getChar(h)));
        }
        Object[] values = {false, (byte) 7, 'x', (short) 300, 70000, 1L << 40, 1.25f, 0.5, "str",
            null};
        for (String name : names) {
            Field field = Holder.class.getField(name);
            StringBuilder line = new StringBuilder("set " + name);
            for (Object value : values) {
                Holder target = new Holder();
                String result = run(() -> {
                    field.set(target, value);
                    return field.get(target);
                });
                line.append(' ').append(result);
            }
            System.out.println(line);
        }
        Field i = Holder.class.getField("i");
        Field j = Holder.class.getField("j");
        Field d = Holder.class.getField("d");
        Field counter = Holder.class.getField("counter");
        Field fixed = Holder.class.getField("fixed");
        System.out.println("setters " + run(() -> {
            i.setByte(h, (byte) -3);
            j.setInt(h, -4);
            d.setLong(h, 9L);
            return h.i + " " + h.j + " " + h.d;
        }) + " " + run(() -> {
            i.setLong(h, 1L);
            return h.i;
        }) + " " + run(() -> {
            j.setFloat(h, 1f);
            return h.j;
        }) + " " + run(() -> i.get(null)) + " " + run(() -> i.get("other")) + " "
                + run(() -> {
                    counter.setInt(null, 11);
                    return counter.get(null) + "/" + Holder.counter;
                }) + " " + run(() -> {
                    fixed.setInt(h, 2);
                    return h.fixed;
                }));
        Field constant = Holder.class.getField("CONSTANT");
        fixed.setAccessible(true);
        constant.setAccessible(true);
        System.out.println("final fields made accessible " + run(() -> {
            fixed.setInt(h, 2);
            return fixed.getInt(h);
        }) + " " + run(() -> {
            constant.set(null, "changed");
            return constant.get(null);
        }) + " " + constant.get(null));
    }

    static void arrays() throws Exception {
        Class<?>[] kinds = {boolean.class, byte.class, char.class, short.class, int.class,
            long.class, float.class, double.class, String.class, int[].class};
        Object[] elements = {true, (byte) -1, 'q', (short) -2, -3, -4L, -5.5f, -6.5, "seven",
            new int[] {8}};
        for (int k = 0; k < kinds.length; k++) {
            Object array = Array.newInstance(kinds[k], 3);
            Object element = elements[k];
            String stored = run(() -> {
                Array.set(array, 2, element);
                Object back = Array.get(array, 2);
                return back instanceof int[] ? Arrays.toString((int[]) back) : back;
            });
            System.out.println("array " + array.getClass().getName() + " "
                    + Array.getLength(array) + " " + show(Array.get(array, 0)) + " " + stored + " "
                    + run(() -> Array.getInt(array, 2)) + " " + run(() -> Array.getDouble(array, 2))
                    + " " + run(() -> {
                        Array.setShort(array, 1, (short) 9);
                        return Array.get(array, 1);
                    }) + " " + run(() -> Array.get(array, 3)) + " "
                    + run(() -> Array.get(array, -1)) + " " + run(() -> {
                        Array.set(array, 0, new Object());
                        return "stored";
                    }));
        }
        System.out.println("array misuse " + run(() -> Array.getLength("no")) + " "
                + run(() -> Array.newInstance(int.class, -1)) + " "
                + run(() -> Array.newInstance(void.class, 1)) + " "
                + run(() -> Array.get(null, 0)) + " "
                + run(() -> Array.newInstance(long.class, 2, 0).getClass().getName()) + " "
                + run(() -> Array.newInstance(String.class, new int[0])));
    }
}
