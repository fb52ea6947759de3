package cls;

@Annotated("type")
public class Uses {
    @Annotated
    public int field;

    @Annotated(value = "method", numbers = {3})
    public void method(@Annotated int p) {}

    public void plain() throws java.io.IOException, InterruptedException, CloneNotSupportedException {}
}
