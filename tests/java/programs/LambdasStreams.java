/*
 * Lambdas and streams: capturing lambdas, the four kinds of method reference, composed
 * functions, and stream pipelines with their collectors.
 */
import java.util.*;
import java.util.function.*;
import java.util.stream.*;

public class LambdasStreams {
    interface TriFunction<A, B, C, R> {
        R apply(A a, B b, C c);
    }

    static final class Person {
        final String name;
        final String city;
        final int age;

        Person(String name, String city, int age) {
            this.name = name;
            this.city = city;
            this.age = age;
        }

        String getName() {
            return name;
        }

        String getCity() {
            return city;
        }

        int getAge() {
            return age;
        }
    }

    static int twice(int x) {
        return 2 * x;
    }

    public static void main(String[] args) {
        int base = 10;
        IntUnaryOperator addBase = x -> x + base;
        Function<Integer, Integer> square = x -> x * x;
        Function<Integer, Integer> squareThenNegate = square.andThen(x -> -x);
        Function<Integer, Integer> negateThenSquare = square.compose(x -> -x - 1);
        Supplier<List<String>> newList = ArrayList::new;
        BiFunction<String, Integer, Character> charAt = String::charAt;
        IntUnaryOperator twice = LambdasStreams::twice;
        String greeting = "hello";
        Supplier<Integer> length = greeting::length;
        TriFunction<Integer, Integer, Integer, Integer> sum3 = (a, b, c) -> a + b + c;
        Predicate<String> empty = String::isEmpty;
        System.out.println(addBase.applyAsInt(5) + " " + squareThenNegate.apply(4) + " "
                + negateThenSquare.apply(2) + " " + newList.get() + " " + charAt.apply("abc", 1)
                + " " + twice.andThen(addBase).applyAsInt(3) + " " + length.get() + " "
                + sum3.apply(1, 2, 3) + " " + empty.negate().test("") + " "
                + BinaryOperator.minBy(Comparator.<Integer>naturalOrder()).apply(4, 2));

        Runnable[] counters = new Runnable[3];
        int[] total = {0};
        for (int i = 0; i < counters.length; i++) {
            int step = i + 1;
            counters[i] = () -> total[0] += step;
        }
        for (Runnable r : counters) {
            r.run();
            r.run();
        }
        System.out.println("captured " + total[0]);

        List<Person> people = Arrays.asList(new Person("Ana", "Oslo", 34),
                new Person("Ben", "Rome", 25), new Person("Cy", "Oslo", 41),
                new Person("Dee", "Lima", 25), new Person("Eve", "Rome", 30));
        System.out.println(people.stream().filter(p -> p.age > 28).map(Person::getName)
                .collect(Collectors.joining(", ", "[", "]")));
        Map<String, List<String>> byCity = people.stream().collect(Collectors.groupingBy(
                Person::getCity, TreeMap::new, Collectors.mapping(Person::getName,
                        Collectors.toList())));
        Map<Integer, Long> byAge = people.stream().collect(Collectors.groupingBy(Person::getAge,
                TreeMap::new, Collectors.counting()));
        System.out.println(byCity + " " + byAge);
        System.out.println(people.stream().mapToInt(Person::getAge).summaryStatistics());
        System.out.println(people.stream().sorted(Comparator.comparingInt(Person::getAge)
                .thenComparing(Person::getName, Comparator.reverseOrder())).map(Person::getName)
                .collect(Collectors.toList()));
        System.out.println(people.stream().collect(Collectors.partitioningBy(
                p -> p.city.equals("Oslo"), Collectors.averagingInt(Person::getAge))));
        Optional<Person> oldest = people.stream().max(Comparator.comparingInt(Person::getAge));
        System.out.println(oldest.map(Person::getName).orElse("none") + " "
                + people.stream().filter(p -> p.age > 100).findFirst().isPresent() + " "
                + people.stream().anyMatch(p -> p.city.startsWith("L")) + " "
                + people.stream().allMatch(p -> p.age >= 25));

        System.out.println(IntStream.rangeClosed(1, 100).sum() + " "
                + IntStream.range(0, 20).filter(i -> i % 3 == 0).boxed()
                        .collect(Collectors.toList())
                + " " + Stream.iterate(1, x -> x * 2).limit(10).reduce(0, Integer::sum) + " "
                + LongStream.rangeClosed(1, 20).reduce(1, (a, b) -> a * b));
        System.out.println(Stream.of("b,a", "c", "a,d").flatMap(s -> Arrays.stream(s.split(",")))
                .distinct().sorted().collect(Collectors.toList()) + " "
                + Stream.of("x", "yy", "zzz").collect(Collectors.toMap(Function.identity(),
                        String::length, (a, b) -> a, TreeMap::new)) + " "
                + DoubleStream.of(1.5, 2.5, 3.0).map(Math::floor).sum() + " "
                + Arrays.stream(new int[] {3, 1, 2}).map(i -> i * 10).sorted().boxed()
                        .map(String::valueOf).collect(Collectors.joining("+")));
        System.out.println(IntStream.range(0, 1000).parallel().filter(i -> i % 7 == 0).count()
                + " " + "stream".chars().mapToObj(c -> String.valueOf((char) (c - 32)))
                        .collect(Collectors.joining()));
        List<String> peeked = new ArrayList<>();
        List<Integer> result = Stream.of(5, 4, 3, 2, 1).peek(i -> peeked.add("p" + i))
                .filter(i -> i % 2 == 1).limit(2).collect(Collectors.toList());
        System.out.println(result + " " + peeked);
    }
}
