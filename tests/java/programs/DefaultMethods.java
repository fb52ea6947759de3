/*
 * Interfaces with default and static methods: inheritance, overriding, calls to a chosen
 * superinterface's default, the class-wins rule, and defaults reached through reflection and
 * lambdas.
 */
public class DefaultMethods {
    interface Shape {
        double area();

        default String describe() {
            return name() + " of area " + area();
        }

        default String name() {
            return "shape";
        }

        static Shape unit() {
            return () -> 1.0;
        }
    }

    interface Named {
        default String name() {
            return "named";
        }
    }

    interface Loud extends Named {
        @Override
        default String name() {
            return Named.super.name().toUpperCase() + "!";
        }
    }

    static class Square implements Shape {
        final double side;

        Square(double side) {
            this.side = side;
        }

        public double area() {
            return side * side;
        }

        @Override
        public String name() {
            return "square";
        }
    }

    // Both Shape and Named give name(): the class must choose.
    static class Badge implements Shape, Named {
        public double area() {
            return 2;
        }

        public String name() {
            return Shape.super.name() + "+" + Named.super.name();
        }
    }

    static class Base {
        public String name() {
            return "base class";
        }
    }

    // A method inherited from a class wins over a default.
    static class Derived extends Base implements Named {
    }

    static class Shout implements Loud {
    }

    public static void main(String[] args) throws Exception {
        Shape[] shapes = {new Square(3), new Badge(), Shape.unit(), () -> 2.5};
        for (Shape s : shapes) {
            System.out.println(s.describe());
        }
        System.out.println(new Derived().name() + " | " + new Shout().name() + " | "
                + ((Named) new Shout()).name());
        System.out.println(Shape.class.getMethod("describe").isDefault() + " "
                + Shape.class.getMethod("area").isDefault() + " "
                + Shape.class.getMethod("describe").invoke(new Square(2)));
        java.util.function.Function<Integer, Integer> inc = x -> x + 1;
        System.out.println(inc.andThen(x -> x * 10).compose((Integer x) -> x - 1).apply(5));
    }
}
