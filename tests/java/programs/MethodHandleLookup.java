/*
 * Method handles from a lookup: virtual, static, special, constructor and field handles,
 * inherited members, exact and converting calls, and the combinators built on them.
 */
import java.lang.invoke.*;
import java.util.*;
import java.util.stream.*;

public class MethodHandleLookup {
    interface Shape {
        int SIDES_UNKNOWN = -1;

        double area();

        default String describe() {
            return "shape of area " + area();
        }

        static String kind() {
            return "static in interface";
        }
    }

    static class Parent {
        static String family = "parents";
        static final int LIMIT = 99;

        String name() {
            return "parent";
        }
    }

    static class Child extends Parent implements Shape {
        int age;
        String tag = "t";
        static long created;

        Child() {
            created++;
        }

        Child(int age, String tag) {
            this();
            this.age = age;
            this.tag = tag;
        }

        @Override
        String name() {
            return "child";
        }

        public double area() {
            return age * 1.5;
        }

        private String secret(String s) {
            return "secret " + s;
        }

        static int add(int a, int b) {
            return a + b;
        }

        static String sum(int first, int... rest) {
            int total = first;
            for (int r : rest) {
                total += r;
            }
            return "sum " + total;
        }

        static MethodHandles.Lookup lookup() {
            return MethodHandles.lookup();
        }

        String parentName() throws Throwable {
            // findSpecial runs Parent's method on this object, ignoring the override.
            MethodHandle h = MethodHandles.lookup().findSpecial(Parent.class, "name",
                    MethodType.methodType(String.class), Child.class);
            return (String) h.invokeExact(this);
        }
    }

    interface Check {
        Object run() throws Throwable;
    }

    static void show(String label, Check check) {
        String result;
        try {
            result = String.valueOf(check.run());
        } catch (Throwable t) {
            result = t.getClass().getName();
        }
        System.out.println(label + ": " + result);
    }

    static boolean isEven(int i) {
        return i % 2 == 0;
    }

    static String even(int i) {
        return i + " is even";
    }

    static String odd(int i) {
        return i + " is odd";
    }

    static String firstCall(MethodHandle join, int index) throws Throwable {
        return (String) join.invoke("-", "t", String.valueOf(index));
    }

    public static void main(String[] args) throws Throwable {
        MethodHandles.Lookup lookup = MethodHandles.lookup();
        MethodType intIntInt = MethodType.methodType(int.class, int.class, int.class);
        MethodHandle add = lookup.findStatic(Child.class, "add", intIntInt);
        MethodHandle name = lookup.findVirtual(Parent.class, "name",
                MethodType.methodType(String.class));
        MethodHandle concat = lookup.findVirtual(String.class, "concat",
                MethodType.methodType(String.class, String.class));
        MethodHandle make = lookup.findConstructor(Child.class,
                MethodType.methodType(void.class, int.class, String.class));
        Child child = (Child) make.invoke(4, "made");

        // Exact calls with the handle's own type.
        show("invokeExact static", () -> (int) add.invokeExact(2, 3));
        show("invokeExact virtual", () -> (String) name.invokeExact((Parent) child));
        show("invokeExact on parent", () -> (String) name.invokeExact(new Parent()));
        show("invokeExact concat", () -> (String) concat.invokeExact("ab", "cd"));
        show("invokeExact constructor", () -> ((Child) make.invokeExact(9, "x")).tag);

        // Exact calls with a different type fail.
        show("invokeExact boxed result", () -> (Integer) add.invokeExact(2, 3));
        show("invokeExact long argument", () -> (int) add.invokeExact(2L, 3));
        show("invokeExact void result", () -> {
            add.invokeExact(2, 3);
            return "no result";
        });
        show("invokeExact subclass receiver", () -> (String) name.invokeExact(child));

        // invoke converts: boxing, unboxing, widening, casts, dropped results.
        show("invoke boxes", () -> (Integer) add.invoke(2, 3));
        show("invoke unboxes", () -> (int) add.invoke(Integer.valueOf(5), (Object) 6));
        show("invoke widens result", () -> (long) add.invoke((byte) 7, 'a'));
        show("invoke to Object", () -> (Object) add.invoke(1, 1));
        show("invoke drops result", () -> {
            add.invoke(1, 2);
            return "dropped";
        });
        show("invoke receiver cast", () -> (String) name.invoke((Object) child));
        show("invoke wrong receiver", () -> (String) name.invoke((Object) "not a parent"));
        show("invoke narrowing", () -> (int) add.invoke(1L, 2));
        show("invoke null to int", () -> (int) add.invoke((Integer) null, 2));
        show("invoke String to int", () -> (int) concat.invoke("a", "b"));
        show("invoke arity", () -> (int) add.invoke(1));

        // invokeWithArguments, spreading and collecting.
        MethodHandle sum = lookup.findStatic(Child.class, "sum",
                MethodType.methodType(String.class, int.class, int[].class));
        show("invokeWithArguments", () -> add.invokeWithArguments(40, 2));
        show("invokeWithArguments list", () -> concat.invokeWithArguments(Arrays.asList("x", "y")));
        show("invokeWithArguments varargs", () -> sum.invokeWithArguments(1, 2, 3, 4));
        show("invokeWithArguments none", () -> sum.invokeWithArguments(5));
        show("invoke varargs", () -> (String) sum.invoke(1, 2, 3));
        show("asSpreader", () -> (int) add.asSpreader(Object[].class, 2)
                .invoke(new Object[] {20, 22}));
        show("asCollector", () -> (String) sum.asFixedArity().asCollector(int[].class, 2)
                .invoke(1, 10, 100));
        show("invokeWithArguments bad", () -> add.invokeWithArguments("one", 2));

        // Field handles, including inherited static fields and a constant of an interface.
        MethodHandle getAge = lookup.findGetter(Child.class, "age", int.class);
        MethodHandle setAge = lookup.findSetter(Child.class, "age", int.class);
        MethodHandle getTag = lookup.findGetter(Child.class, "tag", String.class);
        MethodHandle created = lookup.findStaticGetter(Child.class, "created", long.class);
        MethodHandle family = lookup.findStaticGetter(Child.class, "family", String.class);
        MethodHandle setFamily = lookup.findStaticSetter(Child.class, "family", String.class);
        MethodHandle limit = lookup.findStaticGetter(Child.class, "LIMIT", int.class);
        MethodHandle sides = lookup.findStaticGetter(Child.class, "SIDES_UNKNOWN", int.class);
        setAge.invokeExact(child, 31);
        setFamily.invokeExact("kids");
        show("getters", () -> (int) getAge.invokeExact(child) + " " + (String) getTag.invoke(child)
                + " " + (long) created.invokeExact() + " " + (String) family.invokeExact() + " "
                + (int) limit.invokeExact() + " " + (int) sides.invokeExact());
        show("getter null receiver", () -> (int) getAge.invokeExact((Child) null));
        show("setter of final", () -> lookup.findStaticSetter(Parent.class, "LIMIT", int.class));
        show("getter wrong type", () -> lookup.findGetter(Child.class, "age", long.class));
        show("getter of static", () -> lookup.findGetter(Child.class, "created", long.class));
        show("static getter of instance", () -> lookup.findStaticGetter(Child.class, "age",
                int.class));
        show("missing field", () -> lookup.findGetter(Child.class, "none", int.class));

        // Default, abstract and static interface methods, and a default found through a
        // superinterface.
        MethodHandle describe = lookup.findVirtual(Shape.class, "describe",
                MethodType.methodType(String.class));
        MethodHandle area = lookup.findVirtual(Shape.class, "area",
                MethodType.methodType(double.class));
        MethodHandle kind = lookup.findStatic(Shape.class, "kind",
                MethodType.methodType(String.class));
        MethodHandle stream = lookup.findVirtual(List.class, "stream",
                MethodType.methodType(Stream.class));
        MethodHandle size = lookup.findVirtual(List.class, "size",
                MethodType.methodType(int.class));
        show("interface methods", () -> (String) describe.invokeExact((Shape) child) + " / "
                + (double) area.invokeExact((Shape) child) + " / " + (String) kind.invokeExact());
        show("List.stream", () -> ((Stream<?>) stream.invokeExact(Arrays.asList(3, 1, 2)))
                .map(String::valueOf).collect(Collectors.joining(",")) + " size "
                + (int) size.invokeExact((List<?>) new ArrayList<>(Arrays.asList(1, 2))));
        show("interface on wrong object", () -> (double) area.invoke((Object) "x"));

        // Special, private and missing methods.
        show("findSpecial", child::parentName);
        show("findSpecial other caller", () -> lookup.findSpecial(Parent.class, "name",
                MethodType.methodType(String.class), Child.class));
        show("private through own lookup", () -> (String) Child.lookup().findVirtual(Child.class,
                "secret", MethodType.methodType(String.class, String.class)).invoke(child, "s"));
        show("private through other lookup", () -> lookup.findVirtual(Child.class, "secret",
                MethodType.methodType(String.class, String.class)));
        show("private through public lookup", () -> MethodHandles.publicLookup().findVirtual(
                Child.class, "secret", MethodType.methodType(String.class, String.class)));
        show("missing method", () -> lookup.findVirtual(Child.class, "nothing",
                MethodType.methodType(void.class)));
        show("wrong type", () -> lookup.findStatic(Child.class, "add",
                MethodType.methodType(long.class, int.class, int.class)));
        show("static as virtual", () -> lookup.findVirtual(Child.class, "add", intIntInt));
        show("virtual as static", () -> lookup.findStatic(Parent.class, "name",
                MethodType.methodType(String.class)));
        show("findConstructor missing", () -> lookup.findConstructor(Child.class,
                MethodType.methodType(void.class, String.class)));
        show("unreflect", () -> (String) lookup.unreflect(Object.class.getMethod("toString"))
                .bindTo(new Parent() {
                    @Override
                    public String toString() {
                        return "anonymous";
                    }
                }).invoke());

        // Combinators.
        MethodHandle addTen = MethodHandles.insertArguments(add, 1, 10);
        MethodHandle bound = concat.bindTo("pre-");
        MethodHandle length = lookup.findVirtual(String.class, "length",
                MethodType.methodType(int.class));
        MethodHandle boundLength = MethodHandles.filterReturnValue(bound, length);
        MethodHandle choose = MethodHandles.guardWithTest(
                lookup.findStatic(MethodHandleLookup.class, "isEven",
                        MethodType.methodType(boolean.class, int.class)),
                lookup.findStatic(MethodHandleLookup.class, "even",
                        MethodType.methodType(String.class, int.class)),
                lookup.findStatic(MethodHandleLookup.class, "odd",
                        MethodType.methodType(String.class, int.class)));
        MethodHandle swapped = MethodHandles.permuteArguments(concat,
                MethodType.methodType(String.class, String.class, String.class), 1, 0);
        MethodHandle dropped = MethodHandles.dropArguments(addTen, 0, String.class);
        MethodHandle filtered = MethodHandles.filterArguments(add, 0, length);
        MethodHandle folded = MethodHandles.foldArguments(
                MethodHandles.dropArguments(concat, 2, String.class), concat);
        MethodHandle constant = MethodHandles.constant(String.class, "always");
        MethodHandle identity = MethodHandles.identity(int.class);
        MethodHandle element = MethodHandles.arrayElementGetter(int[].class);
        show("insertArguments", () -> (int) addTen.invokeExact(5));
        show("bindTo", () -> (String) bound.invokeExact("fix"));
        show("filterReturnValue", () -> (int) boundLength.invokeExact("abc"));
        show("guardWithTest", () -> (String) choose.invokeExact(4) + ", "
                + (String) choose.invokeExact(7));
        show("permuteArguments", () -> (String) swapped.invokeExact("a", "b"));
        show("dropArguments", () -> (int) dropped.invokeExact("ignored", 1));
        show("filterArguments", () -> (int) filtered.invokeExact("four", 1));
        show("foldArguments", () -> (String) folded.invokeExact("x", "y"));
        show("constant identity", () -> (String) constant.invokeExact() + " "
                + (int) identity.invokeExact(12) + " " + (int) element.invokeExact(
                        new int[] {5, 6}, 1));
        show("array index", () -> (int) element.invokeExact(new int[] {5}, 3));
        show("bindTo wrong type", () -> concat.bindTo(42));
        show("bindTo primitive", () -> add.bindTo(1));
        MethodHandle thrower = MethodHandles.throwException(int.class,
                IllegalStateException.class);
        MethodHandle caught = MethodHandles.catchException(
                MethodHandles.dropArguments(thrower, 1, int.class), IllegalStateException.class,
                MethodHandles.dropArguments(MethodHandles.constant(int.class, -1), 0,
                        IllegalStateException.class, IllegalStateException.class, int.class));
        show("catchException", () -> (int) caught.invokeExact(new IllegalStateException(), 1));
        show("asType", () -> (Object) add.asType(MethodType.methodType(Object.class,
                Object.class, Object.class)).invokeExact((Object) 1, (Object) 2));
        show("asType refused", () -> add.asType(MethodType.methodType(int.class, String.class,
                int.class)));

        // Threads that reach one unlinked invoke site at once all get the same linked call.
        MethodHandle joinAll = lookup.findStatic(String.class, "join",
                MethodType.methodType(String.class, CharSequence.class, CharSequence[].class));
        java.util.concurrent.CyclicBarrier start = new java.util.concurrent.CyclicBarrier(4);
        String[] linked = new String[4];
        Thread[] linkers = new Thread[4];
        for (int t = 0; t < linkers.length; t++) {
            int index = t;
            linkers[t] = new Thread(() -> {
                try {
                    start.await();
                    linked[index] = firstCall(joinAll, index);
                } catch (Throwable e) {
                    linked[index] = e.toString();
                }
            });
            linkers[t].start();
        }
        for (Thread linker : linkers) {
            linker.join();
        }
        System.out.println("threads linking one site: " + Arrays.toString(linked));

        // Handle types.
        System.out.println(add.type() + " " + name.type() + " " + make.type() + " "
                + getAge.type() + " " + setFamily.type() + " " + bound.type() + " "
                + stream.type() + " " + sum.isVarargsCollector());
        MethodType fromDescriptor = MethodType.fromMethodDescriptorString(
                "(I[[JLjava/lang/String;)V", MethodHandleLookup.class.getClassLoader());
        System.out.println(fromDescriptor + " " + fromDescriptor.toMethodDescriptorString() + " "
                + fromDescriptor.wrap() + " " + fromDescriptor.erase());

        // One invokeExact site and one invoke site whose handles take turns, over enough garbage
        // for collector cycles: every call reaches its own handle's method.
        MethodType ints = MethodType.methodType(int.class, int.class, int.class);
        MethodHandle[] turns = {add, lookup.findStatic(Math.class, "max", ints),
            lookup.findStatic(Math.class, "min", ints),
            MethodHandles.dropArguments(MethodHandles.constant(int.class, 7), 0, int.class,
                    int.class)};
        long exact = 0;
        long boxed = 0;
        int[] garbage = null;
        for (int i = 0; i < 40000; i++) {
            MethodHandle turn = turns[i % turns.length];
            exact += (int) turn.invokeExact(i, 3);
            boxed += (Integer) turn.invoke(i, 3);
            garbage = new int[64 + i % 64];
        }
        System.out.println("handles taking turns at one site: " + exact + " " + boxed + " "
                + garbage.length);
    }
}
