import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.lang.reflect.Field;
import java.lang.reflect.ParameterizedType;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.BitSet;
import java.util.List;
import javax.realtime.HeapMemory;
import javax.realtime.LTMemory;
import javax.realtime.MemoryArea;

// What is made on first use while a thread allocates in a scope and kept beyond it: the area
// records the natives hand out, constant-pool resolution, a class loader's class set and the
// caches of a class. Each must outlive the scope and work after it.
public class ScopedFirstUse {
    public static void main(String[] args) throws Throwable {
        // First of all: nothing has asked HeapMemory.instance() yet.
        MemoryArea first = args.length > 0
                ? com.orvel.tarvosa.realtime.LowLevelRTSJ.getMemoryArea()
                : MemoryArea.getMemoryArea(new Object());
        System.out.println("first area: " + first.getClass().getName() + ", the heap's: "
                + (first == HeapMemory.instance()) + ", size " + first.size());
        final boolean[] ran = new boolean[1];
        first.executeInArea(() -> ran[0] = true);
        System.out.println("ran in it: " + ran[0] + ", a heap object's area: "
                + (MemoryArea.getMemoryArea(new Object()) == first));
        resolution();
        callSite();
        exceptions();
        loaderClassSet();
        classCaches();
    }

    // ---- Resolving members of the class library inside a full scope ----------------------------

    static final BitSet BITS = new BitSet();
    static final List<String> LIST = new ArrayList<>();

    // Each member reference below is resolved only here, after the scope has no room left: in
    // this class's constant pool, and in those of class-library methods that allocate nothing.
    static final String[] REFERENCES = {"static method", "static field", "virtual method",
        "interface method", "instance field of an own class",
        "class-library static and virtual calls", "class-library virtual call of an enum"};

    static final class Holder {
        int value = 7;
    }

    static final Holder HOLDER = new Holder();

    static int use(int which) {
        switch (which) {
            case 0: return Math.floorMod(-7, 3);
            case 1: return Boolean.TRUE == null ? 0 : 1;
            case 2: return BITS.cardinality();
            case 3: return LIST.size();
            case 4: return HOLDER.value;
            case 5: return Character.isIdeographic(0x4E00) ? 1 : 0;
            default: return (int) java.util.concurrent.TimeUnit.MINUTES.toSeconds(2);
        }
    }

    static void resolution() {
        final int[] results = new int[REFERENCES.length];
        final String[] failures = new String[REFERENCES.length];
        final LTMemory scope = new LTMemory(2048);
        for (int i = 0; i < REFERENCES.length; i++) {
            final int which = i;
            scope.enter(() -> {
                Object chain = null;
                try {
                    while (true) {
                        chain = new Object[] {chain};
                    }
                } catch (OutOfMemoryError full) {
                    chain = null;
                }
                try {
                    results[which] = use(which);
                } catch (Throwable t) {
                    failures[which] = t.getClass().getName();
                }
            });
        }
        for (int i = 0; i < REFERENCES.length; i++) {
            System.out.println("resolved in a full scope, " + REFERENCES[i] + ": "
                    + (failures[i] != null ? failures[i] : String.valueOf(results[i])));
        }
    }

    // ---- A method handle call site linked inside a scope ----------------------------------------

    static int twice(int x) {
        return 2 * x;
    }

    static MethodHandle twice;

    static int callTwice(int x) throws Throwable {
        return (int) twice.invokeExact(x);
    }

    static void callSite() throws Throwable {
        twice = MethodHandles.lookup().findStatic(ScopedFirstUse.class, "twice",
                MethodType.methodType(int.class, int.class));
        final int[] result = new int[1];
        final String[] failure = new String[1];
        final LTMemory scope = new LTMemory(64 * 1024);
        scope.enter(() -> {
            try {
                result[0] = callTwice(4);
            } catch (Throwable t) {
                failure[0] = t.getClass().getName();
            }
        });
        scope.enter(() -> {
            Object[] fill = new Object[4096];
            Arrays.fill(fill, "overwritten");
        });
        System.out.println("call site linked in a scope: "
                + (failure[0] != null ? failure[0] : String.valueOf(result[0]))
                + ", the same site after it: " + callTwice(5));
    }

    // ---- Exceptions the VM throws inside a scope -----------------------------------------------

    static void exceptions() {
        final LTMemory scope = new LTMemory(64 * 1024);
        final boolean[] inScope = new boolean[1];
        final int[] frames = new int[1];
        final String[] failure = new String[1];
        scope.enter(() -> {
            try {
                Object none = null;
                none.hashCode();
            } catch (NullPointerException e) {
                inScope[0] = MemoryArea.getMemoryArea(e) == scope;
                try {
                    frames[0] = e.getStackTrace().length;
                } catch (Throwable t) {
                    failure[0] = t.getClass().getName();
                }
            }
        });
        String trace = failure[0] != null ? failure[0] : frames[0] > 0 ? "read" : "empty";
        System.out.println("NullPointerException caught inside: in the scope " + inScope[0]
                + ", its trace " + trace);
        try {
            scope.enter(() -> {
                Object none = null;
                none.hashCode();
            });
        } catch (Throwable t) {
            System.out.println("NullPointerException leaving the scope: " + t.getClass().getName()
                    + ", " + t.getMessage());
        }
    }

    // ---- A class loader made inside a scope ----------------------------------------------------

    static Object classSet;

    static final class Loader extends ClassLoader {
        Loader() {
            super(null);
        }
    }

    static void loaderClassSet() throws Exception {
        final Field setField = ClassLoader.class.getDeclaredField("loadedClasses_psArray");
        setField.setAccessible(true);
        setField.get(ScopedFirstUse.class.getClassLoader());
        final LTMemory scope = new LTMemory(64 * 1024);
        scope.enter(() -> {
            Loader loader = new Loader();
            try {
                Class.forName("java.util.BitSet", false, loader);
                classSet = setField.get(loader);
            } catch (ReflectiveOperationException e) {
                throw new AssertionError(e);
            }
        });
        // The scope's room is used again and overwritten.
        scope.enter(() -> {
            Object[] fill = new Object[1024];
            Arrays.fill(fill, "overwritten");
        });
        System.out.println("loader's class set after the scope: " + classSet.getClass().getName()
                + ", in the heap: "
                + (MemoryArea.getMemoryArea(classSet) == HeapMemory.instance()));
    }

    // ---- The caches of a class first filled inside a scope -------------------------------------

    @Retention(RetentionPolicy.RUNTIME)
    @interface Tag {
        String value();
    }

    enum Colour { RED, GREEN, BLUE }

    enum Size { SMALL, LARGE }

    @Tag("reflected")
    public static class Reflected<T extends Number> extends ArrayList<T> {
        public int count = 3;
        private String hidden = "h";

        public Reflected() {
        }

        public Reflected(int count) {
            this.count = count;
        }

        public int twice(int x) {
            return 2 * x;
        }

        private void quiet() {
        }
    }

    interface Generic extends Comparable<String> {
    }

    static class Parameters<K, V> {
    }

    public static class Made {
        public Made() {
        }

        public String toString() {
            return "made";
        }
    }

    static final ClassValue<String> NAME_LENGTH = new ClassValue<String>() {
        protected String computeValue(Class<?> type) {
            return "length " + type.getSimpleName().length();
        }
    };

    interface Use {
        String run() throws Exception;
    }

    static final String[] USES = {"declared methods", "declared fields", "declared constructors",
        "public methods", "public fields", "annotations", "enum constants", "enum valueOf",
        "generic superclass", "generic interfaces", "type parameters", "newInstance",
        "ClassValue"};

    static String use(String what) throws Exception {
        switch (what) {
            case "declared methods":
                return names(Reflected.class.getDeclaredMethods());
            case "declared fields":
                return names(Reflected.class.getDeclaredFields());
            case "declared constructors":
                return String.valueOf(Reflected.class.getDeclaredConstructors().length);
            case "public methods":
                return String.valueOf(Reflected.class.getMethod("twice", int.class) != null);
            case "public fields":
                return names(Reflected.class.getFields());
            case "annotations":
                return Reflected.class.getAnnotation(Tag.class).value();
            case "enum constants":
                return Arrays.toString(Colour.class.getEnumConstants());
            case "enum valueOf":
                return Enum.valueOf(Size.class, "LARGE").name();
            case "generic superclass":
                return ((ParameterizedType) Reflected.class.getGenericSuperclass())
                        .getActualTypeArguments()[0].getTypeName();
            case "generic interfaces":
                return Arrays.toString(Generic.class.getGenericInterfaces());
            case "type parameters":
                return Arrays.toString(Parameters.class.getTypeParameters());
            case "newInstance":
                return Made.class.newInstance().toString();
            default:
                return NAME_LENGTH.get(Colour.class);
        }
    }

    static String names(java.lang.reflect.Member[] members) {
        String[] names = new String[members.length];
        for (int i = 0; i < members.length; i++) {
            names[i] = members[i].getName();
        }
        Arrays.sort(names);
        return Arrays.toString(names);
    }

    static void classCaches() throws Exception {
        // The constructor's accessor is made on the heap: the scope only fills the class's cache.
        Made.class.getConstructor().newInstance();
        final String[] inScope = new String[USES.length];
        final LTMemory scope = new LTMemory(256 * 1024);
        for (int i = 0; i < USES.length; i++) {
            final int which = i;
            scope.enter(() -> {
                try {
                    // The text is made in the scope: only its outcome leaves.
                    String result = use(USES[which]);
                    inScope[which] = result.equals(expected(which)) ? "same" : "differs";
                } catch (Throwable t) {
                    inScope[which] = t.getClass().getName();
                }
            });
            scope.enter(() -> {
                Object[] fill = new Object[4096];
                Arrays.fill(fill, "overwritten");
            });
        }
        for (int i = 0; i < USES.length; i++) {
            System.out.println(USES[i] + ": in the scope " + inScope[i] + ", after it "
                    + use(USES[i]));
        }
    }

    static String expected(int which) {
        String[] values = {"[quiet, twice]", "[count, hidden]", "2", "true", "[count]",
            "reflected", "[RED, GREEN, BLUE]", "LARGE", "T",
            "[java.lang.Comparable<java.lang.String>]", "[K, V]", "made", "length 6"};
        return values[which];
    }
}
