/*
 * Method references of every kind and lambdas capturing locals, `this` and `super`, with the
 * boxing, widening and varargs adaptations between a functional interface and its target.
 */
import java.util.*;
import java.util.function.*;

public class MethodReferences {
    interface IntMaker {
        int[] make(int length);
    }

    interface Widening {
        long apply(int a, short b);
    }

    interface Joiner {
        String join(String a, String b, String c);
    }

    interface Greeter {
        String greet(String who);

        default String greetAll(List<String> names) {
            StringBuilder b = new StringBuilder();
            names.forEach(n -> b.append(greet(n)).append(';'));
            return b.toString();
        }

        static Greeter polite() {
            return who -> "dear " + who;
        }
    }

    static class Base {
        String who() {
            return "base";
        }
    }

    static final class Counter extends Base {
        private int count;
        private final String label;

        Counter(String label) {
            this.label = label;
        }

        Counter() {
            this("none");
        }

        Counter(String label, int count) {
            this(label);
            this.count = count;
        }

        @Override
        String who() {
            return "counter";
        }

        private int bump(int by) {
            return count += by;
        }

        // A lambda that reads and writes fields of `this` and calls a private method.
        Runnable bumper(int by) {
            return () -> bump(by);
        }

        Supplier<String> describer() {
            return () -> label + "=" + count;
        }

        Supplier<String> superWho() {
            return super::who;
        }

        Supplier<String> thisWho() {
            return this::who;
        }
    }

    static String concat(String... parts) {
        return String.join("|", parts);
    }

    static long wide(long a, long b) {
        return a * 1000 + b;
    }

    static String kinds(Object o) {
        return o == null ? "null" : o.getClass().getSimpleName();
    }

    public static void main(String[] args) {
        // Static, bound, unbound and constructor references.
        Function<String, Integer> parse = Integer::parseInt;
        String text = "method";
        Function<Integer, String> boundSubstring = text::substring;
        BiFunction<String, String, Boolean> unboundStarts = String::startsWith;
        Function<String, StringBuilder> newBuilder = StringBuilder::new;
        Supplier<Counter> newCounter = Counter::new;
        Function<String, Counter> labelled = Counter::new;
        BiFunction<String, Integer, Counter> labelledCount = Counter::new;
        System.out.println(parse.apply("-42") + " " + boundSubstring.apply(3) + " "
                + unboundStarts.apply("method", "met") + " "
                + newBuilder.apply("ab").reverse() + " " + newCounter.get().describer().get()
                + " " + labelled.apply("x").describer().get() + " "
                + labelledCount.apply("y", 7).describer().get());

        // Array constructor references, for primitive, reference and nested arrays.
        IntMaker ints = int[]::new;
        IntFunction<String[]> strings = String[]::new;
        Function<Integer, long[][]> longs = long[][]::new;
        System.out.println(ints.make(3).length + " " + strings.apply(2).getClass().getSimpleName()
                + " " + longs.apply(4).length + " "
                + Arrays.asList("c", "a", "b").stream().sorted().toArray(String[]::new).length);

        // Bound receiver evaluated once, when the reference is made.
        StringBuilder log = new StringBuilder("a");
        Supplier<String> snapshot = log.append("b")::toString;
        log.append("c");
        System.out.println(snapshot.get() + " " + log);
        try {
            String none = null;
            Supplier<Integer> nullBound = none::length;
            System.out.println("bound to null: " + nullBound);
        } catch (NullPointerException e) {
            System.out.println("bound to null throws NullPointerException");
        }

        // Lambdas capturing locals of every type, and `this` through instance methods.
        byte b = 1;
        char c = 'q';
        long l = 1L << 40;
        double d = 2.5;
        float f = 0.5f;
        boolean z = true;
        Object o = "obj";
        int[] cell = {0};
        Supplier<String> all = () -> b + " " + c + " " + l + " " + d + " " + f + " " + z + " " + o
                + " " + cell[0];
        cell[0] = 9;
        System.out.println(all.get());
        Counter counter = new Counter("hits");
        Runnable byTwo = counter.bumper(2);
        Runnable byFive = counter.bumper(5);
        byTwo.run();
        byFive.run();
        byTwo.run();
        System.out.println(counter.describer().get() + " " + counter.superWho().get() + " "
                + counter.thisWho().get());

        // Adaptations: boxing, unboxing, widening, varargs and a generic return.
        Widening widening = MethodReferences::wide;
        Joiner joiner = MethodReferences::concat;
        ToIntFunction<Integer> unbox = Integer::intValue;
        Function<Integer, Object> boxedIdentity = MethodReferences::kinds;
        IntFunction<Object> boxing = MethodReferences::kinds;
        DoubleSupplier widened = () -> 'A';
        BinaryOperator<Integer> max = Math::max;
        System.out.println(widening.apply(7, (short) -3) + " " + joiner.join("x", "y", "z") + " "
                + unbox.applyAsInt(17) + " " + boxedIdentity.apply(null) + " " + boxing.apply(5)
                + " " + widened.getAsDouble() + " " + max.apply(-1, -8));

        // Default and static interface methods reached through lambdas and references.
        Greeter hello = who -> "hi " + who;
        Function<List<String>, String> greetAll = hello::greetAll;
        Supplier<Greeter> polite = Greeter::polite;
        BiFunction<Greeter, List<String>, String> unboundDefault = Greeter::greetAll;
        System.out.println(greetAll.apply(Arrays.asList("ann", "bo")) + " "
                + polite.get().greet("sir") + " "
                + unboundDefault.apply(polite.get(), Arrays.asList("x")));

        // One lambda expression evaluated many times gives working instances every time;
        // recursion through a field holding a lambda.
        List<IntSupplier> suppliers = new ArrayList<>();
        for (int i = 0; i < 5; i++) {
            int k = i * i;
            suppliers.add(() -> k);
        }
        int sum = 0;
        for (IntSupplier s : suppliers) {
            sum += s.getAsInt();
        }
        System.out.println("sum " + sum + " fact " + FACT.applyAsLong(15));

        // Comparator and Optional chains built from references.
        List<String> words = new ArrayList<>(Arrays.asList("pear", "fig", "apple", "kiwi"));
        words.sort(Comparator.comparing(String::length).thenComparing(Comparator.reverseOrder()));
        System.out.println(words + " "
                + Optional.of("  trim me ").map(String::trim).filter(s -> !s.isEmpty())
                        .map(String::toUpperCase).orElseGet(String::new));
    }

    static LongUnaryOperator FACT = n -> n <= 1 ? 1 : n * MethodReferences.FACT.applyAsLong(n - 1);
}
